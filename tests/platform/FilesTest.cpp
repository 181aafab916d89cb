#include "platform/Files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <optional>

#include <gtest/gtest.h>

#include "support/FileTestSupport.h"

namespace denim {
namespace {

using test::Fault;
using test::FaultOps;
using test::ListDir;
using test::ReadFile;
using test::ScopedOps;
using test::TempDir;
using test::TraceCapture;
using test::WriteFile;

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

// Sets (or unsets, with nullopt) an environment variable for one scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

class FilesTest : public testing::Test {
 protected:
  void SetUp() override { Files::SetRoots(tmp / "data", tmp / "cache", tmp / "pictures"); }
  void TearDown() override { Files::SetOps(nullptr); }

  TempDir tmp;
  TraceCapture trace;
};

TEST_F(FilesTest, SetRootsCreatesNestedFoldersAndAPrivateCache) {
  Files::SetRoots(tmp / "a/b/data", tmp / "a/c/cache/", tmp / "a/d/Denim Atelier");
  EXPECT_EQ(Files::DataDir(), tmp / "a/b/data");
  EXPECT_EQ(Files::CacheDir(), tmp / "a/c/cache");  // trailing slash dropped
  EXPECT_EQ(ModeOf(Files::CacheDir()), 0700u);
  EXPECT_TRUE(ListDir(tmp / "a/d").count("Denim Atelier"));
  EXPECT_TRUE(TraceCapture::LogLines().empty());
}

TEST_F(FilesTest, SetRootsTightensAnExistingCacheThatOthersCanRead) {
  const std::string cache = tmp / "old-cache";
  ASSERT_EQ(::mkdir(cache.c_str(), 0700), 0);
  ASSERT_EQ(::chmod(cache.c_str(), 0755), 0);
  Files::SetRoots(tmp / "data", cache, tmp / "pictures");
  EXPECT_EQ(Files::CacheDir(), cache);
  EXPECT_EQ(ModeOf(cache), 0700u);
  EXPECT_TRUE(TraceCapture::LogLines().empty());
}

// A cache that is not ours alone is refused with one line, and a fresh private folder is used:
// the photo written there never lands where someone else can read or swap it.
TEST_F(FilesTest, ACacheFolderThatIsNotOursIsRefusedForAFreshPrivateOne) {
  const std::string elsewhere = tmp / "elsewhere";
  ASSERT_EQ(::mkdir(elsewhere.c_str(), 0700), 0);
  struct Case {
    const char* name;
    const char* logged;
    std::function<void(const std::string& cache, FaultOps& ops)> plant;
  };
  const Case cases[] = {
      {"a symlink to a folder", "is a symlink",
       [&](const std::string& c, FaultOps&) {
         ASSERT_EQ(::symlink(elsewhere.c_str(), c.c_str()), 0);
       }},
      {"writable by others", "is writable by others",
       [](const std::string& c, FaultOps&) {
         ASSERT_EQ(::mkdir(c.c_str(), 0700), 0);
         ASSERT_EQ(::chmod(c.c_str(), 0777), 0);
       }},
      {"another user's", "belongs to another user",
       [](const std::string& c, FaultOps& ops) {
         ASSERT_EQ(::mkdir(c.c_str(), 0700), 0);
         ops.fakeOwnerOf = c;
         ops.fakeOwner = ::geteuid() + 1000;
       }},
      {"a file", "is not a folder", [](const std::string& c, FaultOps&) { WriteFile(c, "x"); }},
  };
  const std::string fresh = tmp / "tmp";
  ASSERT_EQ(::mkdir(fresh.c_str(), 0700), 0);
  ScopedEnv tmpdir("TMPDIR", fresh);
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Trace::CaptureToMemory();
    const std::string cache = tmp / ("cache" + std::to_string(n++));
    FaultOps ops;
    c.plant(cache, ops);
    ScopedOps scoped(&ops);
    Files::SetRoots(tmp / "data", cache, tmp / "pictures");

    const std::string used = Files::CacheDir();
    EXPECT_NE(used, cache);
    EXPECT_EQ(used.rfind(fresh + "/denim-atelier-cache-", 0), 0u) << used;
    EXPECT_EQ(ModeOf(used), 0700u);
    const auto lines = TraceCapture::LogLines();
    ASSERT_EQ(lines.size(), 1u);
    const std::string text = lines[0]["text"];
    EXPECT_NE(text.find(cache + " " + c.logged), std::string::npos) << text;
    EXPECT_NE(text.find(used), std::string::npos) << text;

    ASSERT_TRUE(Files::WriteAtomic(Files::CacheDir() + "/shared img.png", "photo"));
    EXPECT_EQ(Trace::Events("file").back()["path"], "cache/shared img.png");
    EXPECT_TRUE(ListDir(elsewhere).empty());
  }
}

TEST(FilesDefaults, FollowXdgElseHome) {
  struct Case {
    std::optional<std::string> data, cache, pictures;
    std::string wantData, wantCache, wantPictures;
  };
  const std::string home = "/home/tester";
  const Case cases[] = {
      {"/x/data", "/x/cache/", "/x/Bilder", "/x/data/denim-atelier", "/x/cache/denim-atelier",
       "/x/Bilder/Denim Atelier"},
      {std::nullopt, std::nullopt, std::nullopt, home + "/.local/share/denim-atelier",
       home + "/.cache/denim-atelier", home + "/Pictures/Denim Atelier"},
      // Relative values are not valid XDG folders and never land in the working folder.
      {"rel/data", "", "pics", home + "/.local/share/denim-atelier", home + "/.cache/denim-atelier",
       home + "/Pictures/Denim Atelier"},
  };
  ScopedEnv h("HOME", home);
  for (const Case& c : cases) {
    ScopedEnv d("XDG_DATA_HOME", c.data);
    ScopedEnv k("XDG_CACHE_HOME", c.cache);
    ScopedEnv p("XDG_PICTURES_DIR", c.pictures);
    EXPECT_EQ(Files::DefaultDataDir(), c.wantData);
    EXPECT_EQ(Files::DefaultCacheDir(), c.wantCache);
    EXPECT_EQ(Files::DefaultPicturesDir(), c.wantPictures);
  }
}

TEST_F(FilesTest, WriteAtomicReplacesTheFileAndReportsIt) {
  const std::string path = Files::DataDir() + "/notes.txt";
  WriteFile(path, "old contents");
  ASSERT_TRUE(Files::WriteAtomic(path, "new"));
  EXPECT_EQ(ReadFile(path), "new");
  EXPECT_EQ(ListDir(Files::DataDir()), std::set<std::string>{"notes.txt"});  // no temp left
  ASSERT_TRUE(Files::WriteAtomic(Files::CacheDir() + "/photo.png", std::string(300, 'x'), 64, 32));

  const auto events = Trace::Events("file");
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0]["path"], "data/notes.txt");
  EXPECT_EQ(events[0]["bytes"], 3);
  EXPECT_FALSE(events[0].contains("w"));
  EXPECT_EQ(events[1]["path"], "cache/photo.png");
  EXPECT_EQ(events[1]["bytes"], 300);
  EXPECT_EQ(events[1]["w"], 64);
  EXPECT_EQ(events[1]["h"], 32);
}

TEST_F(FilesTest, WriteAtomicSurvivesShortWrites) {
  FaultOps ops;
  ops.maxWrite = 3;
  ScopedOps scoped(&ops);
  const std::string bytes = "a longer text that takes many partial writes";
  ASSERT_TRUE(Files::WriteAtomic(tmp / "data/x", bytes));
  EXPECT_EQ(ReadFile(tmp / "data/x"), bytes);
}

TEST_F(FilesTest, WriteAtomicReplacesASymlinkInsteadOfWritingThroughIt) {
  const std::string victim = tmp / "victim.txt";
  const std::string missing = tmp / "would-be-created.txt";
  WriteFile(victim, "keep me");
  const std::string link = Files::DataDir() + "/link.txt";
  const std::string dangling = Files::DataDir() + "/dangling.txt";
  ASSERT_EQ(::symlink(victim.c_str(), link.c_str()), 0);
  ASSERT_EQ(::symlink(missing.c_str(), dangling.c_str()), 0);

  ASSERT_TRUE(Files::WriteAtomic(link, "mine"));
  ASSERT_TRUE(Files::WriteAtomic(dangling, "mine too"));
  EXPECT_EQ(ReadFile(victim), "keep me");
  EXPECT_FALSE(ReadFile(missing).has_value());
  EXPECT_FALSE(test::IsSymlink(link));
  EXPECT_EQ(ReadFile(link), "mine");
  EXPECT_EQ(ReadFile(dangling), "mine too");
}

TEST_F(FilesTest, AFailedStepKeepsTheOldFileAndSaysWhatFailed) {
  struct Case {
    Fault fault;
    const char* logged;
  };
  const Case cases[] = {
      {Fault::Open, "creating the temporary file"},
      {Fault::Write, "write"},
      {Fault::ShortThenFail, "write"},
      {Fault::Fsync, "fsync"},
      {Fault::Close, "close"},
      {Fault::Rename, "rename"},
  };
  const std::string path = Files::DataDir() + "/store.txt";
  for (const Case& c : cases) {
    SCOPED_TRACE(test::FaultName(c.fault));
    WriteFile(path, "the old store");
    Trace::CaptureToMemory();
    FaultOps ops;
    ops.fault = c.fault;
    ops.err = ENOSPC;
    {
      ScopedOps scoped(&ops);
      EXPECT_FALSE(Files::WriteAtomic(path, "a new store that never lands"));
    }
    EXPECT_EQ(ReadFile(path), "the old store");
    EXPECT_EQ(ListDir(Files::DataDir()), std::set<std::string>{"store.txt"});
    const auto lines = TraceCapture::LogLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["ev"], "error");
    const std::string text = lines[0]["text"];
    EXPECT_NE(text.find("data/store.txt"), std::string::npos) << text;
    EXPECT_NE(text.find(std::string(c.logged) + " failed"), std::string::npos) << text;
    EXPECT_NE(text.find("No space left"), std::string::npos) << text;
    EXPECT_TRUE(Trace::Events("file").empty());
  }
}

TEST_F(FilesTest, AFailedFolderFsyncIsReportedThoughTheFileIsInPlace) {
  const std::string path = Files::DataDir() + "/store.txt";
  FaultOps ops;
  ops.fault = Fault::FolderFsync;
  ScopedOps scoped(&ops);
  EXPECT_FALSE(Files::WriteAtomic(path, "new"));
  EXPECT_EQ(ReadFile(path), "new");
  ASSERT_EQ(TraceCapture::LogLines().size(), 1u);
  EXPECT_TRUE(Trace::Events("file").empty());
}

// Neither writer puts a file into a folder that is a symlink, another user's, or open to every
// user's writes; a sticky folder such as /tmp is fine, since no one can replace another's file.
TEST_F(FilesTest, WritersRefuseAFolderThatIsNotOurs) {
  const std::string target = tmp / "target";
  ASSERT_EQ(::mkdir(target.c_str(), 0700), 0);
  struct Case {
    const char* name;
    const char* logged;  // nullptr: the write goes through
    std::function<void(const std::string& folder, FaultOps& ops)> plant;
  };
  const Case cases[] = {
      {"ours", nullptr,
       [](const std::string& f, FaultOps&) { ASSERT_EQ(::mkdir(f.c_str(), 0755), 0); }},
      {"sticky and open to all", nullptr,
       [](const std::string& f, FaultOps&) {
         ASSERT_EQ(::mkdir(f.c_str(), 0700), 0);
         ASSERT_EQ(::chmod(f.c_str(), 01777), 0);
       }},
      {"a symlink", "is a symlink",
       [&](const std::string& f, FaultOps&) {
         ASSERT_EQ(::symlink(target.c_str(), f.c_str()), 0);
       }},
      {"open to all", "is writable by others",
       [](const std::string& f, FaultOps&) {
         ASSERT_EQ(::mkdir(f.c_str(), 0700), 0);
         ASSERT_EQ(::chmod(f.c_str(), 0777), 0);
       }},
      {"another user's", "belongs to another user",
       [](const std::string& f, FaultOps& ops) {
         ASSERT_EQ(::mkdir(f.c_str(), 0755), 0);
         ops.fakeOwnerOf = f;
         ops.fakeOwner = ::geteuid() + 1000;
       }},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = tmp / ("folder" + std::to_string(n++));
    FaultOps ops;
    c.plant(folder, ops);
    ScopedOps scoped(&ops);
    Trace::CaptureToMemory();
    const bool wrote = Files::WriteAtomic(folder + "/photo.png", "png");
    FileStream stream;
    const bool opened = stream.Open(folder + "/events.jsonl", FileStream::Start::Append);
    if (!c.logged) {
      EXPECT_TRUE(wrote);
      EXPECT_TRUE(opened) << stream.Error();
      EXPECT_TRUE(TraceCapture::LogLines().empty());
      continue;
    }
    EXPECT_FALSE(wrote);
    EXPECT_FALSE(opened);
    EXPECT_NE(stream.Error().find(folder + " " + c.logged), std::string::npos) << stream.Error();
    const auto lines = TraceCapture::LogLines();
    ASSERT_EQ(lines.size(), 1u);  // the stream's refusal is for its caller to say
    EXPECT_NE(lines[0]["text"].get<std::string>().find(folder + " " + c.logged), std::string::npos);
    EXPECT_TRUE(ListDir(target).empty());
  }
}

// What stands at the path is replaced only when it is a file or a symlink: a FIFO or a folder
// there is refused, and left as it was.
TEST_F(FilesTest, WriteAtomicLeavesAFifoOrAFolderAtThePathAlone) {
  const std::string fifo = Files::DataDir() + "/fifo";
  const std::string folder = Files::DataDir() + "/folder";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
  EXPECT_FALSE(Files::WriteAtomic(fifo, "x"));
  EXPECT_FALSE(Files::WriteAtomic(folder, "x"));
  struct stat st {};
  ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_TRUE(ListDir(folder).empty());
  EXPECT_EQ(ListDir(Files::DataDir()), (std::set<std::string>{"fifo", "folder"}));
  EXPECT_EQ(TraceCapture::LogLines().size(), 2u);
}

TEST_F(FilesTest, AFreshStreamReplacesASymlinkAndLeavesItsTargetAlone) {
  const std::string victim = tmp / "victim.txt";
  WriteFile(victim, "keep me");
  const std::string link = Files::DataDir() + "/trace.jsonl";
  ASSERT_EQ(::symlink(victim.c_str(), link.c_str()), 0);
  FileStream stream;
  ASSERT_TRUE(stream.Open(link, FileStream::Start::Fresh)) << stream.Error();
  EXPECT_TRUE(stream.Write("one\n"));
  EXPECT_TRUE(stream.Write("two\n"));
  EXPECT_TRUE(stream.Close());
  EXPECT_EQ(ReadFile(victim), "keep me");
  EXPECT_FALSE(test::IsSymlink(link));
  EXPECT_EQ(ReadFile(link), "one\ntwo\n");
  // Fresh again: an old file is replaced by an empty one, not appended to.
  ASSERT_TRUE(stream.Open(link, FileStream::Start::Fresh));
  EXPECT_TRUE(stream.Close());
  EXPECT_EQ(ReadFile(link), "");
  EXPECT_EQ(ListDir(Files::DataDir()), std::set<std::string>{"trace.jsonl"});
}

TEST_F(FilesTest, AnAppendingStreamKeepsWhatWasThereAndNeverFollowsASymlink) {
  const std::string path = Files::DataDir() + "/events.jsonl";
  FileStream stream;
  ASSERT_TRUE(stream.Open(path, FileStream::Start::Append)) << stream.Error();
  EXPECT_TRUE(stream.Write("a\n"));
  ASSERT_TRUE(stream.Open(path, FileStream::Start::Append));  // reopening closes the first
  EXPECT_TRUE(stream.Write("b\n"));
  EXPECT_TRUE(stream.Sync());
  EXPECT_TRUE(stream.Close());
  EXPECT_EQ(ReadFile(path), "a\nb\n");

  const std::string victim = tmp / "victim.txt";
  const std::string link = Files::DataDir() + "/link.jsonl";
  WriteFile(victim, "keep me");
  ASSERT_EQ(::symlink(victim.c_str(), link.c_str()), 0);
  EXPECT_FALSE(stream.Open(link, FileStream::Start::Append));
  EXPECT_NE(stream.Error().find("symlink"), std::string::npos) << stream.Error();
  EXPECT_FALSE(stream.Write("c\n"));
  EXPECT_EQ(ReadFile(victim), "keep me");
}

// A disk that fills up says so once, however many lines follow, and the stream's owner learns
// it at Close.
TEST_F(FilesTest, AStreamThatCannotWriteSaysSoOnce) {
  struct Case {
    const char* name;
    std::string path;
    Fault fault;
  };
  const Case cases[] = {
      {"a full device", "/dev/full", Fault::None},
      {"a failing disk", Files::DataDir() + "/t.jsonl", Fault::Write},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Trace::CaptureToMemory();
    FaultOps ops;
    ops.fault = c.fault;
    ops.err = ENOSPC;
    ScopedOps scoped(&ops);
    FileStream stream;
    ASSERT_TRUE(stream.Open(c.path, FileStream::Start::Fresh)) << stream.Error();
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(stream.Write("a line\n"));
    EXPECT_TRUE(stream.Failed());
    EXPECT_FALSE(stream.Close());
    const auto lines = TraceCapture::LogLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0]["text"].get<std::string>().find("No space left"), std::string::npos);
  }
}

TEST_F(FilesTest, AStreamWritesToDevicesPipesAndDescriptorsAsTheyAre) {
  FileStream stream;
  ASSERT_TRUE(stream.Open("/dev/null", FileStream::Start::Fresh)) << stream.Error();
  EXPECT_TRUE(stream.Write("gone\n"));
  EXPECT_TRUE(stream.Close());

  // A FIFO no one reads fails at once instead of hanging; one with a reader is written.
  const std::string fifo = Files::DataDir() + "/fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_FALSE(stream.Open(fifo, FileStream::Start::Fresh));
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  ASSERT_TRUE(stream.Open(fifo, FileStream::Start::Fresh)) << stream.Error();
  EXPECT_TRUE(stream.Write("through"));
  char got[16] = {};
  EXPECT_EQ(::read(reader, got, sizeof got), 7);
  EXPECT_STREQ(got, "through");
  ::close(reader);

  // /dev/fd/N is the descriptor itself, whatever it is.
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  ASSERT_TRUE(stream.Open("/dev/fd/" + std::to_string(pipeFds[1]), FileStream::Start::Fresh));
  EXPECT_TRUE(stream.Write("fd"));
  EXPECT_TRUE(stream.Close());
  ::close(pipeFds[1]);
  EXPECT_EQ(::read(pipeFds[0], got, sizeof got), 2);
  ::close(pipeFds[0]);

  // A folder is not a stream.
  EXPECT_FALSE(stream.Open(Files::DataDir(), FileStream::Start::Fresh));
  EXPECT_NE(stream.Error().find("folder"), std::string::npos) << stream.Error();
  EXPECT_TRUE(TraceCapture::LogLines().empty());
}

TEST_F(FilesTest, TraceLabelNamesTheRootFolder) {
  Files::SetRoots(tmp / "data", tmp / "data/cache", tmp / "pictures");
  const std::pair<std::string, std::string> cases[] = {
      {tmp / "data/prefs.txt", "data/prefs.txt"},
      {tmp / "data/cache/photo.png", "cache/photo.png"},  // the deeper root wins
      {tmp / "pictures/a/b.png", "pictures/a/b.png"},
      {tmp / "database/x", tmp / "database/x"},  // a name that only starts like a root
      {tmp / "data", tmp / "data"},
      {"/elsewhere/file", "/elsewhere/file"},
  };
  for (const auto& [path, label] : cases) EXPECT_EQ(Files::TraceLabel(path), label) << path;
}

TEST_F(FilesTest, ReadAllReadsFilesButNotSymlinksFifosOrFolders) {
  const std::string file = tmp / "file";
  const std::string link = tmp / "link";
  const std::string fifo = tmp / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  WriteFile(file, std::string("bin\0ary", 7));
  ASSERT_EQ(::symlink(file.c_str(), link.c_str()), 0);
  std::string out;
  ASSERT_TRUE(Files::ReadAll(file, out));
  EXPECT_EQ(out, std::string("bin\0ary", 7));
  EXPECT_FALSE(Files::ReadAll(link, out));
  EXPECT_EQ(errno, ELOOP);
  EXPECT_FALSE(Files::ReadAll(tmp / "missing", out));
  EXPECT_EQ(errno, ENOENT);
  EXPECT_FALSE(Files::ReadAll(fifo, out));  // and does not wait for a writer
  EXPECT_EQ(errno, EINVAL);
  EXPECT_FALSE(Files::ReadAll(tmp.path(), out));
  EXPECT_EQ(errno, EISDIR);
}

TEST_F(FilesTest, RemoveStaleTempsOnlyRemovesThoseOfDeadProcesses) {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ASSERT_GT(child, 0);
  ASSERT_EQ(::waitpid(child, nullptr, 0), child);

  const std::string dir = Files::DataDir();
  const std::string dead = ".prefs.txt.tmp-" + std::to_string(child) + "-0-1";
  const std::string mine = ".prefs.txt.tmp-" + std::to_string(::getpid()) + "-0-1";
  const std::string parent = ".prefs.txt.tmp-" + std::to_string(::getppid()) + "-0-1";
  const std::string other = ".other.txt.tmp-" + std::to_string(child) + "-0-1";
  for (const std::string& n : {dead, mine, parent, other, std::string("prefs.txt")}) {
    WriteFile(dir + "/" + n, "x");
  }
  Files::RemoveStaleTemps(dir + "/prefs.txt");
  EXPECT_EQ(ListDir(dir), (std::set<std::string>{mine, parent, other, "prefs.txt"}));
}

}  // namespace
}  // namespace denim
