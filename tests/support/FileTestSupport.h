// Helpers for tests that touch the disk: a private temporary folder, a FileOps that fails on
// demand, and a trace captured in memory.
#pragma once

#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <dirent.h>
#include <gtest/gtest.h>

#include "platform/Files.h"
#include "platform/Trace.h"

namespace denim::test {

// A folder under /tmp made with mkdtemp, removed with everything in it at the end.
class TempDir {
 public:
  TempDir() {
    char pattern[] = "/tmp/denim-test-XXXXXX";
    const char* made = ::mkdtemp(pattern);
    if (!made) std::abort();
    path_ = made;
  }
  ~TempDir() {
    ::nftw(
        path_.c_str(), [](const char* p, const struct stat*, int, FTW*) { return ::remove(p); }, 16,
        FTW_DEPTH | FTW_PHYS);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

inline std::optional<std::string> ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return std::nullopt;
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f << bytes;
}

inline std::set<std::string> ListDir(const std::string& path) {
  std::set<std::string> names;
  DIR* d = ::opendir(path.c_str());
  if (!d) return names;
  while (const dirent* e = ::readdir(d)) {
    const std::string n = e->d_name;
    if (n != "." && n != "..") names.insert(n);
  }
  ::closedir(d);
  return names;
}

inline bool IsSymlink(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// The step a FaultOps makes fail: those of WriteAtomic, and opening an existing file (to read
// it or append to it).
enum class Fault {
  None,
  Open,
  Write,
  ShortThenFail,
  Fsync,
  Close,
  Rename,
  FolderFsync,
  OpenExisting
};

inline const char* FaultName(Fault f) {
  switch (f) {
    case Fault::None:
      return "none";
    case Fault::Open:
      return "open";
    case Fault::Write:
      return "write";
    case Fault::ShortThenFail:
      return "short write then failure";
    case Fault::Fsync:
      return "fsync";
    case Fault::Close:
      return "close";
    case Fault::Rename:
      return "rename";
    case Fault::FolderFsync:
      return "folder fsync";
    case Fault::OpenExisting:
      return "opening an existing file";
  }
  return "?";
}

// The real calls, except the one step chosen, which fails with `err`.
class FaultOps : public FileOps {
 public:
  Fault fault = Fault::None;
  int err = EIO;
  size_t maxWrite = 0;  // > 0: every write stores at most this many bytes
  int folderFd = -1;
  // Lstat of this path, and Fstat of a descriptor open on the same file, report `fakeOwner` as
  // its owner (a folder or a file of another user, without needing root to make one).
  std::string fakeOwnerOf;
  uid_t fakeOwner = 0;

  int Open(const char* p, int f, int m) override {
    const bool folder = (f & O_DIRECTORY) != 0;
    if (!folder && (f & O_CREAT) && fault == Fault::Open) return Fail();
    if (!folder && !(f & O_CREAT) && fault == Fault::OpenExisting) return Fail();
    const int fd = FileOps::Open(p, f, m);
    if (folder) folderFd = fd;
    return fd;
  }
  long Write(int fd, const void* d, size_t n) override {
    if (fault == Fault::Write) return Fail();
    if (fault == Fault::ShortThenFail) {
      if (wrote_) return Fail();
      wrote_ = true;
      return FileOps::Write(fd, d, n > 1 ? n / 2 : n);
    }
    return FileOps::Write(fd, d, maxWrite > 0 && n > maxWrite ? maxWrite : n);
  }
  int Fsync(int fd) override {
    const bool folder = fd == folderFd;
    if ((folder && fault == Fault::FolderFsync) || (!folder && fault == Fault::Fsync)) {
      return Fail();
    }
    return FileOps::Fsync(fd);
  }
  int Close(int fd) override {
    // A failing close still releases the descriptor, as POSIX close does.
    if (fault == Fault::Close && fd != folderFd) {
      FileOps::Close(fd);
      return Fail();
    }
    if (fd == folderFd) folderFd = -1;
    return FileOps::Close(fd);
  }
  int Rename(const char* a, const char* b) override {
    if (fault == Fault::Rename) return Fail();
    return FileOps::Rename(a, b);
  }
  int RenameNoReplace(const char* a, const char* b) override {
    if (fault == Fault::Rename) return Fail();
    return FileOps::RenameNoReplace(a, b);
  }
  int Lstat(const char* p, struct stat* st) override {
    const int r = FileOps::Lstat(p, st);
    if (r == 0 && !fakeOwnerOf.empty() && fakeOwnerOf == p) st->st_uid = fakeOwner;
    return r;
  }
  int Fstat(int fd, struct stat* st) override {
    const int r = FileOps::Fstat(fd, st);
    struct stat faked {};
    if (r == 0 && !fakeOwnerOf.empty() && ::lstat(fakeOwnerOf.c_str(), &faked) == 0 &&
        faked.st_dev == st->st_dev && faked.st_ino == st->st_ino) {
      st->st_uid = fakeOwner;
    }
    return r;
  }

 private:
  int Fail() {
    errno = err;
    return -1;
  }
  bool wrote_ = false;
};

// Installs a FileOps for one scope.
class ScopedOps {
 public:
  explicit ScopedOps(FileOps* ops) { Files::SetOps(ops); }
  ~ScopedOps() { Files::SetOps(nullptr); }
  ScopedOps(const ScopedOps&) = delete;
  ScopedOps& operator=(const ScopedOps&) = delete;
};

// The trace in memory for one scope.
class TraceCapture {
 public:
  TraceCapture() {
    Trace::CaptureToMemory();
    Trace::SetClock(0, 0);
  }
  ~TraceCapture() { Trace::Close(); }
  TraceCapture(const TraceCapture&) = delete;
  TraceCapture& operator=(const TraceCapture&) = delete;

  // Log lines of every kind.
  static std::vector<Json> LogLines() {
    std::vector<Json> out;
    for (Json& e : Trace::Events()) {
      if (e["ev"] == "log" || e["ev"] == "warn" || e["ev"] == "error") out.push_back(e);
    }
    return out;
  }
};

}  // namespace denim::test
