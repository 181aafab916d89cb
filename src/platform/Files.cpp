// PLACEHOLDER: replaced by the real implementation (atomic writes, fault injection).
#include "platform/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace denim {

namespace {
struct Roots {
  std::string data, cache, pictures;
};
Roots& R() {
  static Roots r;
  return r;
}
}  // namespace

int FileOps::Open(const char* p, int f, int m) {
  return ::open(p, f, m);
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

void Files::SetRoots(const std::string& d, const std::string& c, const std::string& p) {
  R() = {d, c, p};
  MakeDirs(d);
  MakeDirs(c, 0700);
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
  return "/tmp/denim-data";
}
std::string Files::DefaultCacheDir() {
  return "/tmp/denim-cache";
}
std::string Files::DefaultPicturesDir() {
  return "/tmp/denim-pictures";
}
bool Files::WriteAtomic(const std::string& path, std::string_view bytes, int, int) {
  std::ofstream f(path, std::ios::binary);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(f);
}
bool Files::ReadAll(const std::string& path, std::string& out) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return false;
  std::stringstream s;
  s << f.rdbuf();
  out = s.str();
  return true;
}
bool Files::MakeDirs(const std::string& path, int mode) {
  std::string cur;
  for (size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '/') {
      if (!cur.empty()) ::mkdir(cur.c_str(), static_cast<mode_t>(mode));
    }
    if (i < path.size()) cur.push_back(path[i]);
  }
  return true;
}
std::string Files::TraceLabel(const std::string& path) {
  return path;
}
void Files::SetOps(FileOps*) {}
FileOps& Files::Ops() {
  static FileOps ops;
  return ops;
}

}  // namespace denim
