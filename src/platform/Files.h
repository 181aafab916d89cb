// The game's folders and the one way it writes files: replaced atomically (a temporary file in
// the same folder, flushed and fsynced, renamed over the target, the folder fsynced), never
// through a symlink. Every file written is reported to the trace as a `file` event whose path
// starts with data/, cache/ or pictures/.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace denim {

// The thin layer under every write; tests swap it to inject failures.
struct FileOps {
  virtual ~FileOps() = default;
  // Like POSIX open/write/fsync/rename/close; return -1 (or false) with errno set on failure.
  virtual int Open(const char* path, int flags, int mode);
  virtual long Write(int fd, const void* data, size_t size);
  virtual int Fsync(int fd);
  virtual int Close(int fd);
  virtual int Rename(const char* from, const char* to);
};

class Files {
 public:
  // Sets the three folders (created when missing; the cache folder as 0700).
  static void SetRoots(const std::string& dataDir, const std::string& cacheDir,
                       const std::string& picturesDir);
  static const std::string& DataDir();
  static const std::string& CacheDir();
  static const std::string& PicturesDir();
  // The defaults: $XDG_DATA_HOME/denim-atelier, $XDG_CACHE_HOME/denim-atelier, and the user's
  // pictures folder + "Denim Atelier".
  static std::string DefaultDataDir();
  static std::string DefaultCacheDir();
  static std::string DefaultPicturesDir();

  // Replaces `path` with `bytes` atomically. False (with one error line logged) on failure;
  // the old file is then intact. `traceExtra` adds fields (w, h for PNGs) to the file event.
  static bool WriteAtomic(const std::string& path, std::string_view bytes, int pngWidth = -1,
                          int pngHeight = -1);
  static bool ReadAll(const std::string& path, std::string& out);
  static bool MakeDirs(const std::string& path, int mode = 0755);

  // `path` as the trace shows it: data/..., cache/..., pictures/..., else as given.
  static std::string TraceLabel(const std::string& path);

  static void SetOps(FileOps* ops);  // nullptr restores the real one
  static FileOps& Ops();
};

}  // namespace denim
