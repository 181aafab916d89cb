#include "platform/Files.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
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

TEST_F(FilesTest, SetRootsTightensAnExistingOpenCache) {
  const std::string cache = tmp / "shared-cache";
  ASSERT_EQ(::mkdir(cache.c_str(), 0700), 0);
  ASSERT_EQ(::chmod(cache.c_str(), 0777), 0);
  Files::SetRoots(tmp / "data", cache, tmp / "pictures");
  EXPECT_EQ(ModeOf(cache), 0700u);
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

TEST_F(FilesTest, ReadAllReadsFilesButNotSymlinks) {
  const std::string file = tmp / "file";
  const std::string link = tmp / "link";
  WriteFile(file, std::string("bin\0ary", 7));
  ASSERT_EQ(::symlink(file.c_str(), link.c_str()), 0);
  std::string out;
  ASSERT_TRUE(Files::ReadAll(file, out));
  EXPECT_EQ(out, std::string("bin\0ary", 7));
  EXPECT_FALSE(Files::ReadAll(link, out));
  EXPECT_EQ(errno, ELOOP);
  EXPECT_FALSE(Files::ReadAll(tmp / "missing", out));
  EXPECT_EQ(errno, ENOENT);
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
