// The game's folders and the one way it writes files. A whole file is replaced atomically (a
// temporary file in the same folder, flushed and fsynced, renamed over the target, the folder
// fsynced); a stream (the trace, an events log) is opened once and appended to. Both open new
// files with O_CREAT|O_EXCL|O_NOFOLLOW, never write through a symlink, and write only into a
// folder that passes FolderProblem(). Every whole file written is reported to the trace as a
// `file` event whose path starts with data/, cache/ or pictures/.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct stat;

namespace denim {

// The thin layer under every file syscall; tests swap it to inject failures.
struct FileOps {
  virtual ~FileOps() = default;
  // Like POSIX open/read/write/fsync/close/rename/unlink/mkdir/lstat/fstat; return -1 with
  // errno set on failure.
  virtual int Open(const char* path, int flags, int mode);
  virtual long Read(int fd, void* data, size_t size);
  virtual long Write(int fd, const void* data, size_t size);
  virtual int Fsync(int fd);
  virtual int Close(int fd);
  virtual int Rename(const char* from, const char* to);
  // Like Rename, but fails with EEXIST instead of replacing an existing `to`.
  virtual int RenameNoReplace(const char* from, const char* to);
  virtual int Unlink(const char* path);
  virtual int Mkdir(const char* path, int mode);
  virtual int Lstat(const char* path, struct stat* st);
  virtual int Fstat(int fd, struct stat* st);
};

// How a whole file is written.
struct WriteOptions {
  int pngWidth = -1;  // with pngHeight (both >= 0): w and h in the `file` event
  int pngHeight = -1;
  bool traced = true;  // false for debugging dumps, which are not the game's files
  // false skips the fsyncs: for files that are checked when read and may simply be made again
  // (the asset cache), where a start-up must not wait for the disk.
  bool durable = true;
  int mode = 0644;  // of a new file (before the umask); 0600 for the player's own files
  // Set: a failure's one line is put here instead of the log, for a caller that says a run of
  // failures once.
  std::string* failure = nullptr;
};

// A file that grows by appends: the trace, an events log. Open it, Write lines, Close it. The
// first failed write logs one error line; the stream then stays failed and quiet, and Close()
// reports it. Not copyable; closes itself when destroyed.
class FileStream {
 public:
  enum class Start {
    Fresh,   // a new empty file replaces whatever regular file or symlink was there
    Append,  // keeps an existing regular file of ours and writes after its end
  };

  FileStream() = default;
  ~FileStream();
  FileStream(const FileStream&) = delete;
  FileStream& operator=(const FileStream&) = delete;

  // Opens `path`. An existing character device, or a FIFO of ours (a pipe someone else planted
  // might feed their reader), is written as it is; /dev/stdout, /dev/stderr and /dev/fd/N write
  // to that descriptor. A regular file there must be ours; appending also wants it to have no
  // other hard links. False, with Error() saying why (nothing logged: the caller reports it),
  // when the path or its folder is refused or cannot be opened.
  bool Open(const std::string& path, Start start);
  bool IsOpen() const { return fd_ >= 0; }
  // Writes all of `bytes`; false once any write has failed.
  bool Write(std::string_view bytes);
  // fsync: for a log that must survive a crash of the machine, not only of the game.
  bool Sync();
  // Closes the stream; false when a write, sync or the close itself failed.
  bool Close();
  bool Failed() const { return failed_; }
  const std::string& Error() const { return error_; }
  const std::string& Path() const { return path_; }

 private:
  void FailOnce(const char* step, int err);

  int fd_ = -1;
  bool failed_ = false;
  std::string path_;
  std::string error_;
};

class Files {
 public:
  // Sets the three folders, creating them when missing. The cache folder (it holds the
  // player's photo) is made 0700, tightened to 0700 when it is ours and only readable by
  // others, and refused with one error line when it is a symlink, not a folder, another
  // user's, or writable by others: a fresh private folder under $TMPDIR (else /tmp) is used
  // instead. True when the data and pictures folders exist afterwards (a refused cache is
  // replaced, so it never makes this false).
  // The data folder (the store, the analytics events) is made 0700. A fresh private cache made
  // by an earlier call is removed first.
  static bool SetRoots(const std::string& dataDir, const std::string& cacheDir,
                       const std::string& picturesDir);
  // Whether the cache folder is the fresh private one made for this run.
  static bool CacheIsFallback();
  // Removes that fresh private cache folder with all in it (the photo among them); nothing
  // when the cache is the one that was asked for. The end of every run calls it.
  static void RemoveFallbackCache();
  static const std::string& DataDir();
  static const std::string& CacheDir();
  static const std::string& PicturesDir();
  // The defaults: $XDG_DATA_HOME/denim-atelier (else ~/.local/share/denim-atelier),
  // $XDG_CACHE_HOME/denim-atelier (else ~/.cache/denim-atelier), and $XDG_PICTURES_DIR (else
  // ~/Pictures) + "/Denim Atelier". Relative XDG values are ignored, as the XDG rules say.
  static std::string DefaultDataDir();
  static std::string DefaultCacheDir();
  static std::string DefaultPicturesDir();

  // Why files must not be written into `folder`, or empty when they may: it is looked at with
  // lstat and must be a folder, not a symlink, owned by us or by root, and not writable by
  // others (unless sticky, as /tmp is, where no one can replace another's files).
  static std::string FolderProblem(const std::string& folder);

  // Replaces `path` with `bytes` atomically. False (with one error line logged saying which
  // step failed) on failure; the old file is then intact and the temporary file removed. One
  // exception: when only the final fsync of the folder fails, the new file is already in place
  // but not known to be durable, so it still reports false. A symlink at `path` is replaced,
  // never written through; anything else that is not a regular file is refused.
  static bool WriteAtomic(const std::string& path, std::string_view bytes,
                          const WriteOptions& options);
  static bool WriteAtomic(const std::string& path, std::string_view bytes, int pngWidth = -1,
                          int pngHeight = -1);
  // Reads a whole regular file, never through a symlink, never blocking on a FIFO. False with
  // errno set on failure: ENOENT for a missing file, ELOOP for a symlink, EISDIR for a folder,
  // EINVAL for any other file that is not a regular one, EFBIG for one over `limit` bytes.
  static bool ReadAll(const std::string& path, std::string& out, size_t limit = SIZE_MAX);
  // Opens a regular file of ours to append to, creating it with `mode` when missing: its folder
  // passes FolderProblem(), and a symlink, a FIFO, a device, a folder, another user's file or
  // one with other hard links (its bytes would also land under a name we may not own) is
  // refused. Never waits on a FIFO. Opened read-write, so the caller can look at its end. The
  // descriptor, or -1 with `why` set (nothing logged: the caller says it).
  static int OpenAppend(const std::string& path, int mode, std::string& why);
  // Reads a whole file that the player named (a script): symlinks are followed, but what is
  // opened must be a regular file of ours or root's, and the open never waits on a FIFO;
  // /dev/stdin and /dev/fd/N read that descriptor as it is (a pipe the caller made). False with
  // `why` set and errno saying which kind: the open's or read's own, EISDIR for a folder, EINVAL
  // for another kind of file that is not a regular one, EPERM for another user's file, EFBIG
  // when it is over `maxBytes`.
  static bool ReadNamed(const std::string& path, size_t maxBytes, std::string& out,
                        std::string& why);
  // Creates `path` and its missing parents. True when it is a folder afterwards.
  static bool MakeDirs(const std::string& path, int mode = 0755);
  // Removes temporary files that a WriteAtomic of `path` in a process that died left behind.
  static void RemoveStaleTemps(const std::string& path);

  // `path` as the trace shows it: data/..., cache/..., pictures/..., else as given.
  static std::string TraceLabel(const std::string& path);

  // Writes all of `bytes` to an open descriptor through Ops(), going on after EINTR and short
  // writes. False with errno set (EIO for a write that wrote nothing).
  static bool WriteFully(int fd, std::string_view bytes);

  static void SetOps(FileOps* ops);  // nullptr restores the real one
  static FileOps& Ops();
};

}  // namespace denim
