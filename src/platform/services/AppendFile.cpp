/*
 * Opens, writes and closes the file anew for each record, so no descriptor is held between calls.
 * The first append also looks at the file's last byte; after one success that check is skipped. A
 * failure is returned to the caller, and a success ends the run of failures, so the next failure
 * is logged again.
 */
#include "platform/services/AppendFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Trace.h"

namespace denim {

namespace {
constexpr int kMode = 0600;

// True when the file is empty or ends in a newline.
bool EndsWhole(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || st.st_size == 0) return true;
  char last = '\n';
  // A failed read counts as whole, so no newline is added on a guess.
  return ::pread(fd, &last, 1, st.st_size - 1) != 1 || last == '\n';
}

}  // namespace

bool AppendFile::Append(std::string_view record) {
  FileOps& ops = Files::Ops();
  auto fail = [&](const char* step) {
    // Saved first, because building the log line may change errno.
    const int err = errno;
    if (!failing_) {
      Log::Error("cannot append to " + Files::TraceLabel(path_) + ": " + step + " failed (" +
                 std::strerror(err) + "); going on without it");
    }
    failing_ = true;
    return false;
  };
  const int fd =
      ops.Open(path_.c_str(), O_RDWR | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, kMode);
  if (fd < 0) return fail("open");
  std::string bytes;
  if (!checkedTail_ && !EndsWhole(fd)) bytes = "\n";
  bytes.append(record);
  const bool wrote = Files::WriteFully(fd, bytes);
  const int err = errno;
  ops.Close(fd);
  // Close may overwrite errno, and fail reports the write's error from it.
  errno = err;
  if (!wrote) return fail("write");
  checkedTail_ = true;
  failing_ = false;
  Trace::Emit("file",
              {{"path", Files::TraceLabel(path_)}, {"bytes", bytes.size()}, {"append", true}});
  return true;
}

}  // namespace denim
