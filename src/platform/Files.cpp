#include "platform/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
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

// ".<name>.tmp-" : the prefix every temporary file of `path` starts with.
std::string TempPrefix(const std::string& path) {
  return "." + BaseOf(path) + kTempMarker;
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
int OpenTemp(FileOps& ops, const std::string& path, std::string& tempPath) {
  for (int attempt = 0; attempt < kTempAttempts; ++attempt) {
    tempPath = TempName(path, attempt);
    const int fd =
        ops.Open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kFileMode);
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
  const int fd = ops.Open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (fd < 0) return false;
  const bool ok = ops.Fsync(fd) == 0;
  const int err = errno;
  ops.Close(fd);
  errno = err;
  return ok;
}

// What failed, for the one error line, with errno kept from the failing call.
bool Fail(const std::string& path, const char* step, int err) {
  Log::Error("cannot write " + Files::TraceLabel(path) + ": " + step + " failed (" +
             ErrnoText(err) + ")");
  return false;
}

// Fails the write after the temporary file exists: closes it (when `fd` is open), removes it.
bool FailWithTemp(FileOps& ops, const std::string& path, const std::string& temp, int fd,
                  const char* step) {
  const int err = errno;
  if (fd >= 0) ops.Close(fd);
  ops.Unlink(temp.c_str());
  return Fail(path, step, err);
}

void TraceWrite(const std::string& path, size_t bytes, int w, int h) {
  Json fields = {{"path", Files::TraceLabel(path)}, {"bytes", bytes}};
  if (w >= 0 && h >= 0) {
    fields["w"] = w;
    fields["h"] = h;
  }
  Trace::Emit("file", fields);
}

// The cache holds the player's photo: it must not be readable by other users.
void SecureCacheFolder(const std::string& dir) {
  struct stat st {};
  if (::lstat(dir.c_str(), &st) != 0) return;
  if (!S_ISDIR(st.st_mode)) {
    Log::Error("the cache folder " + dir + " is not a folder");
    return;
  }
  if (st.st_uid != ::geteuid()) {
    Log::Error("the cache folder " + dir + " belongs to another user");
    return;
  }
  if ((st.st_mode & 0077) != 0 && ::chmod(dir.c_str(), 0700) != 0) {
    Log::Error("cannot make the cache folder " + dir + " private (" + ErrnoText(errno) + ")");
  }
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
int FileOps::Unlink(const char* p) {
  return ::unlink(p);
}
int FileOps::Mkdir(const char* p, int m) {
  return ::mkdir(p, static_cast<mode_t>(m));
}

void Files::SetRoots(const std::string& d, const std::string& c, const std::string& p) {
  R() = {StripTrailingSlashes(d), StripTrailingSlashes(c), StripTrailingSlashes(p)};
  if (!MakeDirs(R().data)) Log::Error("cannot create the data folder " + R().data);
  if (!MakeDirs(R().cache, 0700)) Log::Error("cannot create the cache folder " + R().cache);
  SecureCacheFolder(R().cache);
  if (!MakeDirs(R().pictures)) Log::Error("cannot create the pictures folder " + R().pictures);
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

bool Files::WriteAtomic(const std::string& path, std::string_view bytes, int pngWidth,
                        int pngHeight) {
  FileOps& ops = Ops();
  std::string temp;
  const int fd = OpenTemp(ops, path, temp);
  if (fd < 0) return Fail(path, "creating the temporary file", errno);
  if (!WriteFully(ops, fd, bytes)) return FailWithTemp(ops, path, temp, fd, "write");
  if (ops.Fsync(fd) != 0) return FailWithTemp(ops, path, temp, fd, "fsync");
  if (ops.Close(fd) != 0) return FailWithTemp(ops, path, temp, -1, "close");
  // rename replaces a symlink at `path` itself, never the file it points to.
  if (ops.Rename(temp.c_str(), path.c_str()) != 0) {
    return FailWithTemp(ops, path, temp, -1, "rename");
  }
  if (!FsyncFolder(ops, FolderOf(path))) return Fail(path, "fsync of the folder", errno);
  TraceWrite(path, bytes.size(), pngWidth, pngHeight);
  return true;
}

bool Files::ReadAll(const std::string& path, std::string& out) {
  FileOps& ops = Ops();
  const int fd = ops.Open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC, 0);
  if (fd < 0) return false;
  std::string text;
  char buffer[16384];
  for (;;) {
    const long n = ops.Read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int err = errno;
      ops.Close(fd);
      errno = err;
      return false;
    }
    if (n == 0) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  ops.Close(fd);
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
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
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

}  // namespace denim
