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

// The thin layer under every file syscall; tests swap it to inject failures.
struct FileOps {
  virtual ~FileOps() = default;
  // Like POSIX open/read/write/fsync/close/rename/unlink/mkdir; return -1 with errno set on
  // failure.
  virtual int Open(const char* path, int flags, int mode);
  virtual long Read(int fd, void* data, size_t size);
  virtual long Write(int fd, const void* data, size_t size);
  virtual int Fsync(int fd);
  virtual int Close(int fd);
  virtual int Rename(const char* from, const char* to);
  virtual int Unlink(const char* path);
  virtual int Mkdir(const char* path, int mode);
};

class Files {
 public:
  // Sets the three folders (created when missing; the cache folder as 0700, and tightened to
  // 0700 when it already exists with looser rights).
  static void SetRoots(const std::string& dataDir, const std::string& cacheDir,
                       const std::string& picturesDir);
  static const std::string& DataDir();
  static const std::string& CacheDir();
  static const std::string& PicturesDir();
  // The defaults: $XDG_DATA_HOME/denim-atelier (else ~/.local/share/denim-atelier),
  // $XDG_CACHE_HOME/denim-atelier (else ~/.cache/denim-atelier), and $XDG_PICTURES_DIR (else
  // ~/Pictures) + "/Denim Atelier". Relative XDG values are ignored, as the XDG rules say.
  static std::string DefaultDataDir();
  static std::string DefaultCacheDir();
  static std::string DefaultPicturesDir();

  // Replaces `path` with `bytes` atomically. False (with one error line logged saying which
  // step failed) on failure; the old file is then intact and the temporary file removed. One
  // exception: when only the final fsync of the folder fails, the new file is already in place
  // but not known to be durable, so it still reports false. A symlink at `path` is replaced,
  // never written through. `pngWidth`/`pngHeight` (when >= 0) add w, h to the file event.
  static bool WriteAtomic(const std::string& path, std::string_view bytes, int pngWidth = -1,
                          int pngHeight = -1);
  // Reads a whole regular file, never through a symlink. False with errno set on failure
  // (ENOENT for a missing file, ELOOP for a symlink).
  static bool ReadAll(const std::string& path, std::string& out);
  // Creates `path` and its missing parents. True when it is a folder afterwards.
  static bool MakeDirs(const std::string& path, int mode = 0755);
  // Removes temporary files that a WriteAtomic of `path` in a process that died left behind.
  static void RemoveStaleTemps(const std::string& path);

  // `path` as the trace shows it: data/..., cache/..., pictures/..., else as given.
  static std::string TraceLabel(const std::string& path);

  static void SetOps(FileOps* ops);  // nullptr restores the real one
  static FileOps& Ops();
};

}  // namespace denim
