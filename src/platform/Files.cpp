#include "platform/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <pwd.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "platform/Log.h"
#include "platform/Trace.h"

namespace denim {

namespace {

constexpr const char* kAppFolder = "denim-atelier";
constexpr const char* kPicturesFolder = "Denim Atelier";
constexpr const char* kTempMarker = ".tmp-";
constexpr int kTempAttempts = 64;
// New files: readable by the user's other programs (photos are shared), writable by the user.
constexpr int kFileMode = 0644;

struct Roots {
  std::string data;
  std::string cache;
  std::string pictures;
  bool cacheIsFallback = false;  // the cache is a fresh private folder made for this run
};

Roots& R() {
  static Roots r;
  return r;
}

FileOps& RealOps() {
  static FileOps ops;
  return ops;
}

FileOps*& CurrentOps() {
  static FileOps* ops = nullptr;
  return ops;
}

std::string ErrnoText(int err) {
  return std::strerror(err);
}

// An absolute value of the variable, else empty (the XDG rules ignore relative ones).
std::string AbsoluteEnv(const char* name) {
  const char* v = std::getenv(name);
  if (!v || v[0] != '/') return {};
  return v;
}

std::string HomeDir() {
  std::string home = AbsoluteEnv("HOME");
  if (!home.empty()) return home;
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return "/";
}

std::string StripTrailingSlashes(std::string p) {
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string BaseOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// ".<name>.tmp-" : the prefix every temporary file of `path` starts with. Built by appends:
// GCC 12 at -O3 reports a false -Wrestrict overlap for "." + std::string&&.
std::string TempPrefix(const std::string& path) {
  const std::string base = BaseOf(path);
  std::string prefix;
  prefix.reserve(base.size() + 8);
  prefix += '.';
  prefix += base;
  prefix += kTempMarker;
  return prefix;
}

std::string TempName(const std::string& path, int attempt) {
  static std::atomic<uint64_t> counter{0};
  const auto tick = std::chrono::steady_clock::now().time_since_epoch().count();
  const uint64_t n = counter.fetch_add(1) + static_cast<uint64_t>(attempt);
  std::string folder = FolderOf(path);
  if (folder != "/") folder += "/";
  return folder + TempPrefix(path) + std::to_string(::getpid()) + "-" + std::to_string(n) + "-" +
         std::to_string(static_cast<uint64_t>(tick) & 0xffffff);
}

// Opens a new temporary file next to `path`; never reuses or follows an existing entry.
int OpenTemp(FileOps& ops, const std::string& path, std::string& tempPath, int mode = kFileMode) {
  for (int attempt = 0; attempt < kTempAttempts; ++attempt) {
    tempPath = TempName(path, attempt);
    const int fd =
        ops.Open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

bool WriteFully(FileOps& ops, int fd, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const long n = ops.Write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

bool FsyncFolder(FileOps& ops, const std::string& folder) {
  const int fd = ops.Open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC, 0);
  if (fd < 0) return false;
  const bool ok = ops.Fsync(fd) == 0;
  const int err = errno;
  ops.Close(fd);
  errno = err;
  return ok;
}

// The one error line of a failed write: logged, or handed to a caller that says it itself.
bool Refuse(const std::string& path, const std::string& why, const WriteOptions& options) {
  const std::string line = "cannot write " + Files::TraceLabel(path) + ": " + why;
  if (options.failure) {
    *options.failure = line;
  } else {
    Log::Error(line);
  }
  return false;
}

// What failed, with errno kept from the failing call.
bool Fail(const std::string& path, const char* step, int err, const WriteOptions& options) {
  return Refuse(path, std::string(step) + " failed (" + ErrnoText(err) + ")", options);
}

// Fails the write after the temporary file exists: closes it (when `fd` is open), removes it.
bool FailWithTemp(FileOps& ops, const std::string& path, const std::string& temp, int fd,
                  const char* step, const WriteOptions& options) {
  const int err = errno;
  if (fd >= 0) ops.Close(fd);
  ops.Unlink(temp.c_str());
  return Fail(path, step, err, options);
}

void TraceWrite(const std::string& path, size_t bytes, int w, int h) {
  Json fields = {{"path", Files::TraceLabel(path)}, {"bytes", bytes}};
  if (w >= 0 && h >= 0) {
    fields["w"] = w;
    fields["h"] = h;
  }
  Trace::Emit("file", fields);
}

// Why `path` itself may not be replaced, or empty: a missing file, a regular one or a symlink
// (replaced, not followed) may; a folder, a device or a FIFO may not.
std::string TargetProblem(FileOps& ops, const std::string& path) {
  struct stat st {};
  if (ops.Lstat(path.c_str(), &st) != 0) {
    return errno == ENOENT ? std::string() : "cannot look at it (" + ErrnoText(errno) + ")";
  }
  if (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)) return {};
  return S_ISDIR(st.st_mode) ? "it is a folder" : "it is not a regular file";
}

// The folder rule, with "its folder X" in front for the error line.
std::string FolderOfProblem(const std::string& path) {
  const std::string folder = FolderOf(path);
  const std::string why = Files::FolderProblem(folder);
  return why.empty() ? why : "its folder " + folder + " " + why;
}

// The cache holds the player's photo: a folder only we can enter. Empty when `dir` is fit
// (tightening read rights for others), else why not.
std::string CacheProblem(const std::string& dir) {
  struct stat st {};
  if (Files::Ops().Lstat(dir.c_str(), &st) != 0) {
    return "cannot be created (" + ErrnoText(errno) + ")";
  }
  if (S_ISLNK(st.st_mode)) return "is a symlink";
  if (!S_ISDIR(st.st_mode)) return "is not a folder";
  if (st.st_uid != ::geteuid()) return "belongs to another user";
  if ((st.st_mode & 0022) != 0) return "is writable by others";
  if ((st.st_mode & 0077) != 0 && ::chmod(dir.c_str(), 0700) != 0) {
    return "cannot be made private (" + ErrnoText(errno) + ")";
  }
  return {};
}

// A new folder only we can enter, under $TMPDIR (else /tmp); empty if none can be made.
std::string FreshPrivateFolder() {
  std::string base = AbsoluteEnv("TMPDIR");
  if (base.empty() || !Files::FolderProblem(StripTrailingSlashes(base)).empty()) base = "/tmp";
  std::string pattern = StripTrailingSlashes(base) + "/denim-atelier-cache-XXXXXX";
  if (!::mkdtemp(pattern.data())) return {};
  return pattern;
}

// `dir` when it is fit for the cache, else a fresh private folder (`fresh` set), said in one
// line.
std::string PrivateCache(const std::string& dir, bool& fresh) {
  fresh = false;
  Files::MakeDirs(dir, 0700);
  const std::string why = CacheProblem(dir);
  if (why.empty()) return dir;
  const std::string made = FreshPrivateFolder();
  if (made.empty()) {
    Log::Error("the cache folder " + dir + " " + why + ", and no private one could be made (" +
               ErrnoText(errno) + ")");
    return dir;
  }
  Log::Error("the cache folder " + dir + " " + why + "; using a fresh private one, " + made);
  fresh = true;
  return made;
}

// Removes `folder` and everything under it, never following a symlink out of it.
void RemoveTree(const std::string& folder) {
  ::nftw(
      folder.c_str(), [](const char* p, const struct stat*, int, FTW*) { return ::remove(p); }, 16,
      FTW_DEPTH | FTW_PHYS);
}

bool IsTempOfDeadProcess(const std::string& entry, const std::string& prefix) {
  if (entry.compare(0, prefix.size(), prefix) != 0) return false;
  const char* digits = entry.c_str() + prefix.size();
  char* end = nullptr;
  const long pid = std::strtol(digits, &end, 10);
  if (end == digits || *end != '-' || pid <= 0) return false;
  if (pid == ::getpid()) return false;
  return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

// The descriptor that /dev/stdout, /dev/stderr, /dev/fd/N or /proc/self/fd/N names, else -1.
// These are symlinks to wherever the descriptor goes, so they are written through the
// descriptor, never opened.
int StandardStreamFd(const std::string& path) {
  if (path == "/dev/stdout") return 1;
  if (path == "/dev/stderr") return 2;
  for (const char* prefix : {"/dev/fd/", "/proc/self/fd/"}) {
    const size_t n = std::strlen(prefix);
    if (path.size() <= n || path.compare(0, n, prefix) != 0) continue;
    int fd = 0;
    const auto [end, ec] = std::from_chars(path.data() + n, path.data() + path.size(), fd);
    if (ec == std::errc() && end == path.data() + path.size()) return fd;
  }
  return -1;
}

// Sets `why` to "STEP failed (errno text)" and returns -1, for the openers below.
int OpenFailed(std::string& why, const char* step) {
  why = std::string(step) + " failed (" + ErrnoText(errno) + ")";
  return -1;
}

int Refused(std::string& why, const char* text) {
  why = text;
  return -1;
}

// A character device or a FIFO, written as it is. O_NONBLOCK: a FIFO no one reads fails at
// once (ENXIO) instead of hanging the start; writes block again once it is open.
int OpenDevice(FileOps& ops, const std::string& path, std::string& why) {
  const int fd =
      ops.Open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 0);
  if (fd < 0) return OpenFailed(why, "open");
  struct stat st {};
  if (ops.Fstat(fd, &st) != 0 || !(S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode))) {
    ops.Close(fd);
    return Refused(why, "it changed while it was opened");
  }
  // Only root makes devices; anyone can plant a FIFO, and its reader would get our lines.
  if (S_ISFIFO(st.st_mode) && st.st_uid != ::geteuid()) {
    ops.Close(fd);
    return Refused(why, "it is another user's FIFO");
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

// A new empty file renamed over `path`: a symlink there is replaced, never followed.
int OpenFresh(FileOps& ops, const std::string& path, std::string& why) {
  std::string temp;
  const int fd = OpenTemp(ops, path, temp);
  if (fd < 0) return OpenFailed(why, "creating the file");
  if (ops.Rename(temp.c_str(), path.c_str()) == 0) return fd;
  const int err = errno;
  ops.Close(fd);
  ops.Unlink(temp.c_str());
  errno = err;
  return OpenFailed(why, "rename");
}

// Why the file `st` describes may not be appended to, or nullptr: it must be a regular file of
// ours with no other name (a hard link planted beside our file, or to someone else's, would take
// our bytes into it).
const char* AppendProblem(const struct stat& st) {
  if (S_ISLNK(st.st_mode)) return "it is a symlink";
  if (S_ISDIR(st.st_mode)) return "it is a folder";
  if (S_ISFIFO(st.st_mode)) return "it is a FIFO, not a regular file";
  if (!S_ISREG(st.st_mode)) return "it is not a regular file";
  if (st.st_uid != ::geteuid()) return "it is another user's file";
  if (st.st_nlink != 1) return "it has other hard links";
  return nullptr;
}

// The end of an existing regular file of ours, or a new one made with `mode`. O_NONBLOCK: a FIFO
// swapped in after the lstat must not hang the open (the fstat then refuses it).
int OpenAppendFile(FileOps& ops, const std::string& path, int mode, std::string& why) {
  why = FolderOfProblem(path);
  if (!why.empty()) return -1;
  struct stat st {};
  const bool exists = ops.Lstat(path.c_str(), &st) == 0;
  if (!exists && errno != ENOENT) return OpenFailed(why, "looking at it");
  if (exists) {
    if (const char* problem = AppendProblem(st)) return Refused(why, problem);
  }
  const int flags = O_RDWR | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  int fd = ops.Open(path.c_str(), exists ? flags : flags | O_CREAT | O_EXCL, mode);
  if (fd < 0 && !exists && errno == EEXIST) fd = ops.Open(path.c_str(), flags, 0);
  if (fd < 0) return OpenFailed(why, errno == ELOOP ? "open (it is a symlink)" : "open");
  if (ops.Fstat(fd, &st) != 0) {
    const int err = errno;
    ops.Close(fd);
    errno = err;
    return OpenFailed(why, "looking at it");
  }
  if (const char* problem = AppendProblem(st)) {
    ops.Close(fd);
    return Refused(why, problem);
  }
  return fd;
}

int OpenStream(FileOps& ops, const std::string& path, FileStream::Start start, std::string& why) {
  if (const int stdFd = StandardStreamFd(path); stdFd >= 0) {
    const int fd = ::fcntl(stdFd, F_DUPFD_CLOEXEC, 0);
    return fd >= 0 ? fd : OpenFailed(why, "opening the descriptor");
  }
  struct stat st {};
  const bool exists = ops.Lstat(path.c_str(), &st) == 0;
  if (!exists && errno != ENOENT) return OpenFailed(why, "looking at it");
  why = FolderOfProblem(path);
  if (!why.empty()) return -1;
  if (exists && (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode))) return OpenDevice(ops, path, why);
  if (exists && S_ISDIR(st.st_mode)) return Refused(why, "it is a folder");
  if (exists && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {
    return Refused(why, "it is not a regular file");
  }
  if (exists && S_ISREG(st.st_mode) && st.st_uid != ::geteuid()) {
    return Refused(why, "it is another user's file");
  }
  if (start == FileStream::Start::Fresh) return OpenFresh(ops, path, why);
  return OpenAppendFile(ops, path, kFileMode, why);
}

// Why the opened file `st` may not be read as one the player named, or nullptr; `err` says
// which kind.
const char* NamedProblem(const struct stat& st, int& err) {
  err = S_ISDIR(st.st_mode) ? EISDIR : S_ISREG(st.st_mode) ? EPERM : EINVAL;
  if (S_ISDIR(st.st_mode)) return "it is a folder";
  if (!S_ISREG(st.st_mode)) return "it is not a regular file";
  if (st.st_uid != ::geteuid() && st.st_uid != 0) return "it is another user's file";
  return nullptr;
}

// A descriptor for a file the player named: /dev/stdin and /dev/fd/N are that descriptor,
// anything else is opened without waiting on a FIFO and must be a regular file of ours or
// root's (whose reads never wait, O_NONBLOCK or not).
int OpenNamed(FileOps& ops, const std::string& path, std::string& why) {
  if (const int stdFd = path == "/dev/stdin" ? 0 : StandardStreamFd(path); stdFd >= 0) {
    const int fd = ::fcntl(stdFd, F_DUPFD_CLOEXEC, 0);
    return fd >= 0 ? fd : OpenFailed(why, "opening the descriptor");
  }
  const int fd = ops.Open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0);
  if (fd < 0) return OpenFailed(why, "open");
  struct stat st {};
  if (ops.Fstat(fd, &st) != 0) {
    const int err = errno;
    ops.Close(fd);
    errno = err;
    return OpenFailed(why, "looking at it");
  }
  int err = 0;
  if (const char* problem = NamedProblem(st, err)) {
    ops.Close(fd);
    errno = err;
    return Refused(why, problem);
  }
  return fd;
}

}  // namespace

int FileOps::Open(const char* p, int f, int m) {
  return ::open(p, f, static_cast<mode_t>(m));
}
long FileOps::Read(int fd, void* d, size_t n) {
  return ::read(fd, d, n);
}
long FileOps::Write(int fd, const void* d, size_t n) {
  return ::write(fd, d, n);
}
int FileOps::Fsync(int fd) {
  return ::fsync(fd);
}
int FileOps::Close(int fd) {
  return ::close(fd);
}
int FileOps::Rename(const char* a, const char* b) {
  return ::rename(a, b);
}
int FileOps::RenameNoReplace(const char* a, const char* b) {
#if defined(__EMSCRIPTEN__)
  // A page's file system has neither the flag nor hard links, and no other process to race
  // with: a look, then the rename.
  struct stat st {};
  if (::lstat(b, &st) == 0) {
    errno = EEXIST;
    return -1;
  }
  return ::rename(a, b);
#else
  if (::renameat2(AT_FDCWD, a, AT_FDCWD, b, RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return -1;
  // A file system without the flag: a hard link cannot replace either.
  if (::link(a, b) != 0) return -1;
  return ::unlink(a);
#endif
}
int FileOps::Unlink(const char* p) {
  return ::unlink(p);
}
int FileOps::Mkdir(const char* p, int m) {
  return ::mkdir(p, static_cast<mode_t>(m));
}
int FileOps::Lstat(const char* p, struct stat* st) {
  return ::lstat(p, st);
}
int FileOps::Fstat(int fd, struct stat* st) {
  return ::fstat(fd, st);
}

bool Files::SetRoots(const std::string& d, const std::string& c, const std::string& p) {
  RemoveFallbackCache();
  R() = {StripTrailingSlashes(d), StripTrailingSlashes(c), StripTrailingSlashes(p), false};
  bool ok = true;
  // The store and the analytics events are the player's own.
  if (!MakeDirs(R().data, 0700)) {
    Log::Error("cannot create the data folder " + R().data);
    ok = false;
  }
  R().cache = PrivateCache(R().cache, R().cacheIsFallback);
  if (!MakeDirs(R().pictures)) {
    Log::Error("cannot create the pictures folder " + R().pictures);
    ok = false;
  }
  return ok;
}

bool Files::CacheIsFallback() {
  return R().cacheIsFallback;
}

void Files::RemoveFallbackCache() {
  if (!R().cacheIsFallback) return;
  R().cacheIsFallback = false;
  RemoveTree(R().cache);
}

const std::string& Files::DataDir() {
  return R().data;
}
const std::string& Files::CacheDir() {
  return R().cache;
}
const std::string& Files::PicturesDir() {
  return R().pictures;
}

std::string Files::DefaultDataDir() {
  std::string base = AbsoluteEnv("XDG_DATA_HOME");
  if (base.empty()) base = HomeDir() + "/.local/share";
  return StripTrailingSlashes(base) + "/" + kAppFolder;
}

std::string Files::DefaultCacheDir() {
  std::string base = AbsoluteEnv("XDG_CACHE_HOME");
  if (base.empty()) base = HomeDir() + "/.cache";
  return StripTrailingSlashes(base) + "/" + kAppFolder;
}

std::string Files::DefaultPicturesDir() {
  std::string base = AbsoluteEnv("XDG_PICTURES_DIR");
  if (base.empty()) base = HomeDir() + "/Pictures";
  return StripTrailingSlashes(base) + "/" + kPicturesFolder;
}

std::string Files::FolderProblem(const std::string& folder) {
  struct stat st {};
  if (Ops().Lstat(folder.c_str(), &st) != 0) return "cannot be checked (" + ErrnoText(errno) + ")";
  if (S_ISLNK(st.st_mode)) return "is a symlink";
  if (!S_ISDIR(st.st_mode)) return "is not a folder";
  if (st.st_uid != ::geteuid() && st.st_uid != 0) return "belongs to another user";
  if ((st.st_mode & S_IWOTH) != 0 && (st.st_mode & S_ISVTX) == 0) return "is writable by others";
  return {};
}

bool Files::WriteAtomic(const std::string& path, std::string_view bytes, int pngWidth,
                        int pngHeight) {
  WriteOptions options;
  options.pngWidth = pngWidth;
  options.pngHeight = pngHeight;
  return WriteAtomic(path, bytes, options);
}

bool Files::WriteAtomic(const std::string& path, std::string_view bytes,
                        const WriteOptions& options) {
  FileOps& ops = Ops();
  if (const std::string why = FolderOfProblem(path); !why.empty())
    return Refuse(path, why, options);
  if (const std::string why = TargetProblem(ops, path); !why.empty())
    return Refuse(path, why, options);
  std::string temp;
  const int fd = OpenTemp(ops, path, temp, options.mode);
  if (fd < 0) return Fail(path, "creating the temporary file", errno, options);
  if (!denim::WriteFully(ops, fd, bytes))
    return FailWithTemp(ops, path, temp, fd, "write", options);
  if (options.durable && ops.Fsync(fd) != 0)
    return FailWithTemp(ops, path, temp, fd, "fsync", options);
  if (ops.Close(fd) != 0) return FailWithTemp(ops, path, temp, -1, "close", options);
  // rename replaces a symlink at `path` itself, never the file it points to.
  if (ops.Rename(temp.c_str(), path.c_str()) != 0) {
    return FailWithTemp(ops, path, temp, -1, "rename", options);
  }
  if (options.durable && !FsyncFolder(ops, FolderOf(path))) {
    return Fail(path, "fsync of the folder", errno, options);
  }
  if (options.traced) TraceWrite(path, bytes.size(), options.pngWidth, options.pngHeight);
  return true;
}

bool Files::WriteFully(int fd, std::string_view bytes) {
  return denim::WriteFully(Ops(), fd, bytes);
}

bool Files::ReadAll(const std::string& path, std::string& out, size_t limit) {
  FileOps& ops = Ops();
  // O_NONBLOCK: a FIFO planted at the path must not hang the open.
  const int fd = ops.Open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0);
  if (fd < 0) return false;
  auto fail = [&](int err) {
    ops.Close(fd);
    errno = err;
    return false;
  };
  struct stat st {};
  if (ops.Fstat(fd, &st) != 0) return fail(errno);
  if (!S_ISREG(st.st_mode)) return fail(S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
  if (static_cast<uint64_t>(st.st_size) > limit) return fail(EFBIG);
  std::string text;
  char buffer[16384];
  for (;;) {
    const long n = ops.Read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(errno);
    if (n == 0) break;
    text.append(buffer, static_cast<size_t>(n));
    if (text.size() > limit) return fail(EFBIG);  // it grew while it was read
  }
  ops.Close(fd);
  out = std::move(text);
  return true;
}

int Files::OpenAppend(const std::string& path, int mode, std::string& why) {
  why.clear();
  return OpenAppendFile(Ops(), path, mode, why);
}

bool Files::ReadNamed(const std::string& path, size_t maxBytes, std::string& out,
                      std::string& why) {
  FileOps& ops = Ops();
  why.clear();
  const int fd = OpenNamed(ops, path, why);
  if (fd < 0) return false;
  std::string text;
  char buffer[65536];
  for (;;) {
    const long n = ops.Read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      OpenFailed(why, "read");
      break;
    }
    if (n == 0) break;
    text.append(buffer, static_cast<size_t>(n));
    if (text.size() > maxBytes) {
      why = "it is over " + std::to_string(maxBytes) + " bytes";
      errno = EFBIG;
      break;
    }
  }
  const int err = errno;
  ops.Close(fd);
  if (!why.empty()) {
    errno = err;
    return false;
  }
  out = std::move(text);
  return true;
}

bool Files::MakeDirs(const std::string& path, int mode) {
  if (path.empty()) return false;
  FileOps& ops = Ops();
  for (size_t i = 1; i <= path.size(); ++i) {
    if (i != path.size() && path[i] != '/') continue;
    const std::string prefix = path.substr(0, i);
    if (ops.Mkdir(prefix.c_str(), mode) != 0 && errno != EEXIST) return false;
  }
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  if (S_ISDIR(st.st_mode)) return true;
  errno = ENOTDIR;
  return false;
}

void Files::RemoveStaleTemps(const std::string& path) {
  const std::string folder = FolderOf(path);
  const std::string prefix = TempPrefix(path);
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  while (const dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    if (IsTempOfDeadProcess(name, prefix)) Ops().Unlink((folder + "/" + name).c_str());
  }
  ::closedir(dir);
}

std::string Files::TraceLabel(const std::string& path) {
  // The longest matching root wins, so a cache folder inside the data folder reads as cache/.
  const std::pair<const std::string*, const char*> roots[] = {
      {&R().data, "data/"}, {&R().cache, "cache/"}, {&R().pictures, "pictures/"}};
  const char* label = nullptr;
  size_t best = 0;
  for (const auto& [root, name] : roots) {
    if (root->empty() || root->size() <= best) continue;
    if (path.size() > root->size() && path.compare(0, root->size(), *root) == 0 &&
        path[root->size()] == '/') {
      label = name;
      best = root->size();
    }
  }
  return label ? label + path.substr(best + 1) : path;
}

void Files::SetOps(FileOps* ops) {
  CurrentOps() = ops;
}

FileOps& Files::Ops() {
  return CurrentOps() ? *CurrentOps() : RealOps();
}

FileStream::~FileStream() {
  // Plain close, nothing logged: this may run at exit, after the log and the ops are gone.
  if (fd_ >= 0) ::close(fd_);
}

bool FileStream::Open(const std::string& path, Start start) {
  Close();
  path_ = path;
  failed_ = false;
  error_.clear();
  std::string why;
  fd_ = OpenStream(Files::Ops(), path, start, why);
  if (fd_ < 0) error_ = "cannot write " + Files::TraceLabel(path) + ": " + why;
  return fd_ >= 0;
}

bool FileStream::Write(std::string_view bytes) {
  if (fd_ < 0 || failed_) return false;
  if (WriteFully(Files::Ops(), fd_, bytes)) return true;
  FailOnce("write", errno);
  return false;
}

bool FileStream::Sync() {
  if (fd_ < 0 || failed_) return false;
  if (Files::Ops().Fsync(fd_) == 0) return true;
  // Devices and pipes cannot be synced, and need not be.
  if (errno == EINVAL || errno == EROFS) return true;
  FailOnce("fsync", errno);
  return false;
}

bool FileStream::Close() {
  if (fd_ < 0) return !failed_;
  const int fd = fd_;
  fd_ = -1;
  if (Files::Ops().Close(fd) != 0) FailOnce("close", errno);
  return !failed_;
}

void FileStream::FailOnce(const char* step, int err) {
  if (failed_) return;
  // Failed before the line is logged: the log goes to the trace, which may be this stream.
  failed_ = true;
  error_ =
      "cannot write " + Files::TraceLabel(path_) + ": " + step + " failed (" + ErrnoText(err) + ")";
  Log::Error(error_);
}

}  // namespace denim
