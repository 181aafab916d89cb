/*
 * Each record gets its own open, write and close. Until a write has succeeded, Append also looks
 * at the file's last byte and, when that is no newline, puts one in front of the record in the
 * same buffer. The failure flag keeps a run of failures down to one log line and is cleared by the
 * next success.
 */
#include "platform/services/AppendFile.h"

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
  if (Files::Ops().Fstat(fd, &st) != 0 || st.st_size == 0) return true;
  char last = '\n';
  // A failed read counts as whole, so no newline is added on a guess.
  return ::pread(fd, &last, 1, st.st_size - 1) != 1 || last == '\n';
}

}  // namespace

bool AppendFile::Append(std::string_view record) {
  FileOps& ops = Files::Ops();
  auto fail = [&](const std::string& why) {
    if (!failing_) {
      Log::Error("cannot append to " + Files::TraceLabel(path_) + ": " + why +
                 "; going on without it");
    }
    failing_ = true;
    return false;
  };
  std::string why;
  const int fd = Files::OpenAppend(path_, kMode, why);
  if (fd < 0) return fail(why);
  std::string bytes;
  if (!checkedTail_ && !EndsWhole(fd)) bytes = "\n";
  bytes.append(record);
  const bool wrote = Files::WriteFully(fd, bytes);
  // Saved before Close, which may change errno, so the message gives the write's own error.
  const int err = errno;
  ops.Close(fd);
  if (!wrote) return fail(std::string("write failed (") + std::strerror(err) + ")");
  checkedTail_ = true;
  failing_ = false;
  Trace::Emit("file",
              {{"path", Files::TraceLabel(path_)}, {"bytes", bytes.size()}, {"append", true}});
  return true;
}

}  // namespace denim
