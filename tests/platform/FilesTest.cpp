/*
 * Checks, on real temporary folders, how root folders are chosen and made, and how files are
 * written, streamed, appended to and read. The fixture points the three roots into a fresh
 * temporary folder before a test body runs. Tests then plant files, links or FIFOs, and install a
 * FaultOps through ScopedOps where a failing step or a foreign owner is needed. Outcomes are
 * checked in several places: the return value, the error text or errno, what is left on disk, and
 * the captured trace. Table tests that count log lines restart the capture in each round, so one
 * case's lines are not counted in the next.
 */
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
#include "support/ScopedEnv.h"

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

// Follows symlinks, since it uses stat. The mask keeps the sticky, setuid and setgid bits beside
// the permissions, so comparing with 0700 also proves those are clear. If stat fails, the test is
// marked failed and the zeroed struct gives 0.
mode_t ModeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

using test::ScopedEnv;

// The members are built before SetUp and destroyed after TearDown, so the temporary folder exists
// for as long as the roots point into it.
class FilesTest : public testing::Test {
 protected:
  void SetUp() override { Files::SetRoots(tmp / "data", tmp / "cache", tmp / "pictures"); }
  // Runs even when an ASSERT ends the test body early, so a FaultOps local to one test does not
  // stay installed for the next.
  void TearDown() override { Files::SetOps(nullptr); }

  TempDir tmp;
  TraceCapture trace;
};

TEST_F(FilesTest, SetRootsCreatesNestedFoldersAndAPrivateCache) {
  // None of the parents exist yet, not even the shared "a", so the roots can be made only if
  // missing parents are made too.
  Files::SetRoots(tmp / "a/b/data", tmp / "a/c/cache/", tmp / "a/d/Denim Atelier");
  EXPECT_EQ(Files::DataDir(), tmp / "a/b/data");
  EXPECT_EQ(Files::CacheDir(), tmp / "a/c/cache");  // trailing slash dropped
  EXPECT_EQ(ModeOf(Files::CacheDir()), 0700u);
  EXPECT_EQ(ModeOf(Files::DataDir()), 0700u);  // the store and the events are the player's
  EXPECT_FALSE(Files::CacheIsFallback());
  // The pictures folder is checked for existence alone; unlike the other two, its mode is not
  // pinned here.
  EXPECT_TRUE(ListDir(tmp / "a/d").count("Denim Atelier"));
  EXPECT_TRUE(TraceCapture::LogLines().empty());
}

// An existing cache that others can read but not write is kept and narrowed from 0755 to 0700,
// without a log line. One that others can write to is refused instead, as the next test shows.
TEST_F(FilesTest, SetRootsTightensAnExistingCacheThatOthersCanRead) {
  const std::string cache = tmp / "old-cache";
  ASSERT_EQ(::mkdir(cache.c_str(), 0700), 0);
  // mkdir's mode is cut by the umask, while chmod sets it exactly, so the starting mode does not
  // depend on the environment.
  ASSERT_EQ(::chmod(cache.c_str(), 0755), 0);
  Files::SetRoots(tmp / "data", cache, tmp / "pictures");
  EXPECT_EQ(Files::CacheDir(), cache);
  EXPECT_EQ(ModeOf(cache), 0700u);
  EXPECT_TRUE(TraceCapture::LogLines().empty());
}

// A cache that is not ours alone is refused with one line, and a fresh private folder is used:
// the photo written there never lands where someone else can read or swap it.
TEST_F(FilesTest, ACacheFolderThatIsNotOursIsRefusedForAFreshPrivateOne) {
  // The symlink case points here. The folder must still be empty after the write, which proves
  // nothing went through the link.
  const std::string elsewhere = tmp / "elsewhere";
  ASSERT_EQ(::mkdir(elsewhere.c_str(), 0700), 0);
  struct Case {
    const char* name;
    const char* logged;
    // Puts the bad cache in place and may set up the ops. A failed ASSERT inside it leaves the
    // lambda only: the failure is recorded, but the test goes on.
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
         // Under a umask of 022 a mkdir with 0777 would give 0755, which is not writable by
         // others, so the case needs the chmod.
         ASSERT_EQ(::chmod(c.c_str(), 0777), 0);
       }},
      {"another user's", "belongs to another user",
       [](const std::string& c, FaultOps& ops) {
         ASSERT_EQ(::mkdir(c.c_str(), 0700), 0);
         // Giving a folder to another user needs privileges, so the ops report a made-up owner for
         // this one path: with an effective uid of 1000, the owner reads as 2000.
         ops.fakeOwnerOf = c;
         ops.fakeOwner = ::geteuid() + 1000;
       }},
      {"a file", "is not a folder", [](const std::string& c, FaultOps&) { WriteFile(c, "x"); }},
  };
  const std::string fresh = tmp / "tmp";
  ASSERT_EQ(::mkdir(fresh.c_str(), 0700), 0);
  // The replacement cache is made below TMPDIR, so this must be set before SetRoots runs. It also
  // keeps the folder inside the test's own tree.
  ScopedEnv tmpdir("TMPDIR", fresh);
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts the round with an empty capture; without it the count of one log line below would
    // fail from the second case on.
    Trace::CaptureToMemory();
    const std::string cache = tmp / ("cache" + std::to_string(n++));
    FaultOps ops;
    c.plant(cache, ops);
    // Installed after planting, because the plant fills in the ops. Being declared after them, it
    // is also destroyed before them.
    ScopedOps scoped(&ops);
    Files::SetRoots(tmp / "data", cache, tmp / "pictures");

    const std::string used = Files::CacheDir();
    EXPECT_NE(used, cache);
    // rfind with position 0 matches at the start only, so this is a prefix test. What follows the
    // prefix is left open.
    EXPECT_EQ(used.rfind(fresh + "/denim-atelier-cache-", 0), 0u) << used;
    EXPECT_EQ(ModeOf(used), 0700u);
    const auto lines = TraceCapture::LogLines();
    ASSERT_EQ(lines.size(), 1u);
    const std::string text = lines[0]["text"];
    // The log line must name the refused folder together with the reason, and the next check wants
    // the folder used in its place.
    EXPECT_NE(text.find(cache + " " + c.logged), std::string::npos) << text;
    EXPECT_NE(text.find(used), std::string::npos) << text;

    ASSERT_TRUE(Files::WriteAtomic(Files::CacheDir() + "/shared img.png", "photo"));
    // The label follows the folder's role and not its place: the file lies below TMPDIR, yet it is
    // traced as "cache/", just as with the requested cache.
    EXPECT_EQ(Trace::Events("file").back()["path"], "cache/shared img.png");
    EXPECT_TRUE(ListDir(elsewhere).empty());
    EXPECT_TRUE(Files::CacheIsFallback());
  }
}

// The fresh private cache holds the player's photo for one run only: it goes when the run ends
// (or the roots are set again), with all in it, and nothing outside it goes with it.
TEST_F(FilesTest, TheFreshPrivateCacheIsRemovedAtTheEndAndNothingElse) {
  const std::string fresh = tmp / "tmp";
  ASSERT_EQ(::mkdir(fresh.c_str(), 0700), 0);
  ScopedEnv tmpdir("TMPDIR", fresh);
  const std::string refused = tmp / "open-cache";
  ASSERT_EQ(::mkdir(refused.c_str(), 0700), 0);
  ASSERT_EQ(::chmod(refused.c_str(), 0777), 0);
  // The refused folder is not ours to tidy, so its contents must outlive both ways of dropping the
  // replacement.
  WriteFile(refused + "/theirs.txt", "keep");
  WriteFile(tmp / "outside.txt", "keep too");

  // The two rounds cover the two ways the replacement goes: an explicit RemoveFallbackCache, and a
  // SetRoots call that moves to an acceptable cache.
  for (const bool bySetRoots : {false, true}) {
    SCOPED_TRACE(bySetRoots ? "set again" : "the end of the run");
    Files::SetRoots(tmp / "data", refused, tmp / "pictures");
    const std::string used = Files::CacheDir();
    ASSERT_TRUE(Files::CacheIsFallback());
    // A subfolder with a file in it means that the removal has to descend, and not just unlink the
    // top level.
    ASSERT_TRUE(Files::MakeDirs(used + "/assets"));
    ASSERT_TRUE(Files::WriteAtomic(used + "/shared img.png", std::string(1000, 'p')));
    ASSERT_TRUE(Files::WriteAtomic(used + "/assets/a.bin", "asset"));
    // The removal must unlink this link and leave its target; outside.txt is read again below.
    ASSERT_EQ(::symlink((tmp / "outside.txt").c_str(), (used + "/assets/out").c_str()), 0);
    // This link points to an ancestor of the cache. A removal that followed it would climb out and
    // delete the whole test tree, outside.txt included.
    ASSERT_EQ(::symlink(tmp.path().c_str(), (used + "/up").c_str()), 0);
    if (bySetRoots) {
      Files::SetRoots(tmp / "data", tmp / "cache", tmp / "pictures");
    } else {
      Files::RemoveFallbackCache();
    }
    // An empty parent shows that the replacement folder itself is gone, not merely emptied.
    EXPECT_TRUE(ListDir(fresh).empty());
    EXPECT_FALSE(Files::CacheIsFallback());
    EXPECT_EQ(ReadFile(tmp / "outside.txt"), "keep too");
    EXPECT_EQ(ListDir(refused), std::set<std::string>{"theirs.txt"});
  }
  // The cache that was asked for is the player's own: never removed.
  Files::SetRoots(tmp / "data", tmp / "cache", tmp / "pictures");
  ASSERT_TRUE(Files::WriteAtomic(tmp / "cache/shared img.png", "photo"));
  // With the requested cache in use there is no replacement to remove, so this call must leave
  // everything as it is.
  Files::RemoveFallbackCache();
  EXPECT_EQ(ReadFile(tmp / "cache/shared img.png"), "photo");
}

// Needs no fixture: the defaults are compared as strings worked out from the environment, and
// folders such as /home/tester need not exist.
TEST(FilesDefaults, FollowXdgElseHome) {
  struct Case {
    // nullopt stands for a variable that is not set, which the table keeps apart from the empty
    // string in its last case. Both lead to the folder below HOME.
    std::optional<std::string> data, cache, pictures;
    std::string wantData, wantCache, wantPictures;
  };
  const std::string home = "/home/tester";
  // The first case also covers joining: "/x/cache/" has a trailing slash, and the result must
  // still be "/x/cache/denim-atelier" with a single one.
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
    // The three overrides live for one round, so a value from one case does not leak into the
    // next. HOME stays the same throughout.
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
  // The old text is longer than the new one, so a write that reused the file without cutting it
  // would leave a visible tail.
  WriteFile(path, "old contents");
  ASSERT_TRUE(Files::WriteAtomic(path, "new"));
  EXPECT_EQ(ReadFile(path), "new");
  EXPECT_EQ(ListDir(Files::DataDir()), std::set<std::string>{"notes.txt"});  // no temp left
  // The last two arguments are the picture's width and height. They turn up in the event as w and
  // h, and the write above, which gives none, has no w.
  ASSERT_TRUE(Files::WriteAtomic(Files::CacheDir() + "/photo.png", std::string(300, 'x'), 64, 32));

  const auto events = Trace::Events("file");
  // Three writes have happened, but the test helper's own WriteFile leaves no event, so two
  // remain.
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
  // The text is 44 bytes, so at 3 bytes a call it takes 15 writes, the last one of 2 bytes. A
  // writer that took the first short write as complete would leave just "a l".
  ops.maxWrite = 3;
  ScopedOps scoped(&ops);
  const std::string bytes = "a longer text that takes many partial writes";
  ASSERT_TRUE(Files::WriteAtomic(tmp / "data/x", bytes));
  EXPECT_EQ(ReadFile(tmp / "data/x"), bytes);
}

TEST_F(FilesTest, WriteAtomicReplacesASymlinkInsteadOfWritingThroughIt) {
  const std::string victim = tmp / "victim.txt";
  // Nothing exists here. A write that followed the dangling link would create this file, so its
  // absence at the end is the proof.
  const std::string missing = tmp / "would-be-created.txt";
  WriteFile(victim, "keep me");
  const std::string link = Files::DataDir() + "/link.txt";
  const std::string dangling = Files::DataDir() + "/dangling.txt";
  ASSERT_EQ(::symlink(victim.c_str(), link.c_str()), 0);
  ASSERT_EQ(::symlink(missing.c_str(), dangling.c_str()), 0);

  // The finished file is renamed over the path, and a rename replaces the link itself, whatever it
  // points to.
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
    // The step of the atomic write that fails. ShortThenFail lets part of the data through first,
    // so a half-filled temporary file has to be cleaned up too.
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
    // Resets the file before the faulty ops are installed, so the setup itself cannot fail.
    WriteFile(path, "the old store");
    Trace::CaptureToMemory();
    FaultOps ops;
    ops.fault = c.fault;
    // Fixes the system's error text, which the log line must carry as its reason.
    ops.err = ENOSPC;
    {
      // The inner block takes the faulty ops away before the checks below look at the disk.
      ScopedOps scoped(&ops);
      EXPECT_FALSE(Files::WriteAtomic(path, "a new store that never lands"));
    }
    EXPECT_EQ(ReadFile(path), "the old store");
    // The old file alone in the folder means the temporary file was removed, whichever step
    // failed.
    EXPECT_EQ(ListDir(Files::DataDir()), std::set<std::string>{"store.txt"});
    const auto lines = TraceCapture::LogLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["ev"], "error");
    const std::string text = lines[0]["text"];
    // The line has to give three things: the file by its label, the step that failed and the
    // system's reason.
    EXPECT_NE(text.find("data/store.txt"), std::string::npos) << text;
    EXPECT_NE(text.find(std::string(c.logged) + " failed"), std::string::npos) << text;
    EXPECT_NE(text.find("No space left"), std::string::npos) << text;
    // A file event stands for a completed write, so a failed one must leave none.
    EXPECT_TRUE(Trace::Events("file").empty());
  }
}

// The folder is synced after the rename, so by then the new contents are already visible. A false
// result therefore does not promise that the old file is still there: here the caller gets false
// and the file reads "new".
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
         // Others may create files in a folder with mode 01777, but the sticky bit stops them from
         // renaming or deleting files they do not own. That bit is the whole difference from the
         // refused 0777 case below.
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
         // The made-up owner applies to the folder's path alone, so the refusal comes from the
         // check on the folder and not from one on the file.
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
    // Three ways in are tried on the same folder, and they report differently: WriteAtomic logs
    // its refusal, the stream keeps it in Error, and OpenAppend hands it back in why.
    const bool wrote = Files::WriteAtomic(folder + "/photo.png", "png");
    FileStream stream;
    const bool opened = stream.Open(folder + "/events.jsonl", FileStream::Start::Append);
    std::string why;
    const int appendFd = Files::OpenAppend(folder + "/analytics.jsonl", 0600, why);
    // The descriptor belongs to the caller, so the accepted cases must close it here.
    if (appendFd >= 0) ::close(appendFd);
    if (!c.logged) {
      EXPECT_TRUE(wrote);
      EXPECT_TRUE(opened) << stream.Error();
      EXPECT_GE(appendFd, 0) << why;
      EXPECT_TRUE(TraceCapture::LogLines().empty());
      continue;
    }
    EXPECT_FALSE(wrote);
    EXPECT_FALSE(opened);
    EXPECT_LT(appendFd, 0);
    EXPECT_NE(stream.Error().find(folder + " " + c.logged), std::string::npos) << stream.Error();
    EXPECT_NE(why.find(folder + " " + c.logged), std::string::npos) << why;
    const auto lines = TraceCapture::LogLines();
    ASSERT_EQ(lines.size(), 1u);  // the stream's refusal is for its caller to say
    EXPECT_NE(lines[0]["text"].get<std::string>().find(folder + " " + c.logged), std::string::npos);
    // Matters for the symlink case, where a file written through the link would show up in the
    // target.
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
  // A plain blocking open of a FIFO for writing would wait for a reader, and there is none here,
  // so the refusal must come without waiting.
  EXPECT_FALSE(Files::WriteAtomic(fifo, "x"));
  EXPECT_FALSE(Files::WriteAtomic(folder, "x"));
  struct stat st {};
  // lstat looks at the entry itself, which shows that the FIFO was not swapped for a file.
  ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_TRUE(ListDir(folder).empty());
  EXPECT_EQ(ListDir(Files::DataDir()), (std::set<std::string>{"fifo", "folder"}));
  // One line for each of the two refused writes.
  EXPECT_EQ(TraceCapture::LogLines().size(), 2u);
}

TEST_F(FilesTest, AFreshStreamReplacesASymlinkAndLeavesItsTargetAlone) {
  const std::string victim = tmp / "victim.txt";
  WriteFile(victim, "keep me");
  const std::string link = Files::DataDir() + "/trace.jsonl";
  ASSERT_EQ(::symlink(victim.c_str(), link.c_str()), 0);
  FileStream stream;
  ASSERT_TRUE(stream.Open(link, FileStream::Start::Fresh)) << stream.Error();
  // Two writes on one open stream must add up; the starting mode matters only when the stream is
  // opened.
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
  // Replacing the file twice must leave no temporary name behind.
  EXPECT_EQ(ListDir(Files::DataDir()), std::set<std::string>{"trace.jsonl"});
}

TEST_F(FilesTest, AnAppendingStreamKeepsWhatWasThereAndNeverFollowsASymlink) {
  const std::string path = Files::DataDir() + "/events.jsonl";
  FileStream stream;
  ASSERT_TRUE(stream.Open(path, FileStream::Start::Append)) << stream.Error();
  EXPECT_TRUE(stream.Write("a\n"));
  // Reopening without a Close must not lose the line already written, which is why the file has to
  // read "a" and then "b" below.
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
  // A failed Open leaves the stream closed, so a later write is refused and does not go to the
  // file opened before.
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
    // Opening succeeds in both cases; the trouble shows only at the first write.
    ASSERT_TRUE(stream.Open(c.path, FileStream::Start::Fresh)) << stream.Error();
    // Every write returns false, yet the five failures together leave the single log line counted
    // below.
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(stream.Write("a line\n"));
    EXPECT_TRUE(stream.Failed());
    // Close returns the earlier failure, so an owner who ignored the writes still finds out.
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
  // Opened without blocking, since a plain read open would wait for a writer, and the stream that
  // will write is opened after it.
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  ASSERT_TRUE(stream.Open(fifo, FileStream::Start::Fresh)) << stream.Error();
  EXPECT_TRUE(stream.Write("through"));
  // The buffer is zeroed and longer than the 7 bytes expected, so the text is terminated and can
  // be compared as a string.
  char got[16] = {};
  EXPECT_EQ(::read(reader, got, sizeof got), 7);
  EXPECT_STREQ(got, "through");
  ::close(reader);

  // /dev/fd/N is the descriptor itself, whatever it is.
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  // The stream still holds the FIFO here, so this is also a reopen without a Close.
  ASSERT_TRUE(stream.Open("/dev/fd/" + std::to_string(pipeFds[1]), FileStream::Start::Fresh));
  EXPECT_TRUE(stream.Write("fd"));
  EXPECT_TRUE(stream.Close());
  ::close(pipeFds[1]);
  // Both bytes wait in the pipe although its writers have closed. Had nothing been written, the
  // read would return 0 at once instead of hanging.
  EXPECT_EQ(::read(pipeFds[0], got, sizeof got), 2);
  ::close(pipeFds[0]);

  // A folder is not a stream.
  EXPECT_FALSE(stream.Open(Files::DataDir(), FileStream::Start::Fresh));
  EXPECT_NE(stream.Error().find("folder"), std::string::npos) << stream.Error();
  // A refused Open is told through Error alone; logging it is left to the caller.
  EXPECT_TRUE(TraceCapture::LogLines().empty());
}

// What an events log is appended to: only a regular file of ours with no second name. Anything
// else planted at the path is left as it was, and the open never waits.
TEST_F(FilesTest, AnAppendOpensOnlyARegularFileOfOursWithOneName) {
  const std::string victim = tmp / "victim.txt";
  struct Case {
    const char* name;
    const char* refused;  // nullptr: appended to
    std::function<void(const std::string& path, FaultOps& ops)> plant;
  };
  const Case cases[] = {
      {"missing", nullptr, [](const std::string&, FaultOps&) {}},
      {"ours", nullptr, [](const std::string& p, FaultOps&) { WriteFile(p, "old\n"); }},
      {"a symlink", "it is a symlink",
       [&](const std::string& p, FaultOps&) {
         ASSERT_EQ(::symlink(victim.c_str(), p.c_str()), 0);
       }},
      {"a hard link", "it has other hard links",
       [&](const std::string& p, FaultOps&) { ASSERT_EQ(::link(victim.c_str(), p.c_str()), 0); }},
      {"another user's", "it is another user's file",
       [](const std::string& p, FaultOps& ops) {
         WriteFile(p, "theirs\n");
         ops.fakeOwnerOf = p;
         ops.fakeOwner = ::geteuid() + 1000;
       }},
      {"a FIFO", "it is a FIFO",
       [](const std::string& p, FaultOps&) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
      {"a folder", "it is a folder",
       [](const std::string& p, FaultOps&) { ASSERT_EQ(::mkdir(p.c_str(), 0700), 0); }},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Must come before the plant, since a hard link can be made only to a file that exists. It
    // also restores the text that each round checks.
    WriteFile(victim, "keep me\n");
    const std::string path = Files::DataDir() + "/events" + std::to_string(n++) + ".jsonl";
    FaultOps ops;
    c.plant(path, ops);
    ScopedOps scoped(&ops);
    struct stat st {};
    // Not through ReadFile: reading a FIFO would wait for a writer.
    const bool regular = ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    const std::optional<std::string> before =
        regular ? ReadFile(path) : std::optional<std::string>();
    std::string why;
    const int fd = Files::OpenAppend(path, 0600, why);
    if (!c.refused) {
      ASSERT_GE(fd, 0) << why;
      EXPECT_TRUE(Files::WriteFully(fd, "new\n"));
      ::close(fd);
      // A missing file ends as "new", and an existing one as "old" followed by "new".
      EXPECT_EQ(ReadFile(path), before.value_or("") + "new\n");
      // The mode passed to OpenAppend is checked only where the call created the file.
      if (!before) {
        EXPECT_EQ(ModeOf(path), 0600u);
      }
      continue;
    }
    EXPECT_LT(fd, 0);
    EXPECT_NE(why.find(c.refused), std::string::npos) << why;
    EXPECT_EQ(ReadFile(victim), "keep me\n");
    if (regular) {
      EXPECT_EQ(ReadFile(path), before);
    }
  }
  EXPECT_TRUE(TraceCapture::LogLines().empty()) << "the caller says it";
}

// A stream may go to a pipe or a file, but not to one someone else planted: their reader would
// get the lines, or their file would be replaced.
TEST_F(FilesTest, AStreamRefusesAnotherUsersFifoOrFile) {
  struct Case {
    const char* name;
    bool fifo;
    FileStream::Start start;
    const char* refused;
  };
  const Case cases[] = {
      {"a FIFO", true, FileStream::Start::Fresh, "it is another user's FIFO"},
      {"a FIFO appended to", true, FileStream::Start::Append, "it is another user's FIFO"},
      {"a file", false, FileStream::Start::Fresh, "it is another user's file"},
      {"a file appended to", false, FileStream::Start::Append, "it is another user's file"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Files::DataDir() + "/out" + std::to_string(n++);
    int reader = -1;
    if (c.fifo) {
      ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
      // With a reader already there, the refusal below can only be about the owner, and not about
      // a FIFO that nobody reads.
      reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
      ASSERT_GE(reader, 0);
    } else {
      WriteFile(path, "theirs");
    }
    FileStream stream;
    {
      // The made-up owner ends with this block, so the second Open further down sees the real
      // owner and must succeed on the same path.
      FaultOps ops;
      ops.fakeOwnerOf = path;
      ops.fakeOwner = ::geteuid() + 1000;
      ScopedOps scoped(&ops);
      EXPECT_FALSE(stream.Open(path, c.start));
      EXPECT_NE(stream.Error().find(c.refused), std::string::npos) << stream.Error();
    }
    if (c.fifo) {
      char got[8];
      // Either 0, since no writer has it open, or -1. What matters is that no byte reached the
      // reader before the refusal.
      EXPECT_LT(::read(reader, got, sizeof got), 1);
      // Our own FIFO with a reader is a stream as before.
      ASSERT_TRUE(stream.Open(path, c.start)) << stream.Error();
      EXPECT_TRUE(stream.Write("ok"));
      EXPECT_TRUE(stream.Close());
      EXPECT_EQ(::read(reader, got, sizeof got), 2);
      ::close(reader);
    } else {
      // For a Fresh start this shows that the file was not replaced, and for Append that nothing
      // was added.
      EXPECT_EQ(ReadFile(path), "theirs");
    }
  }
}

// A file the player names (a script) is read through a symlink, but must be a regular file of
// ours; a FIFO with no writer is refused at once instead of waiting, and a pipe handed over as
// /dev/fd/N is read as it is.
TEST_F(FilesTest, ReadNamedReadsOurFilesAndHandedPipesOnly) {
  const std::string file = tmp / "s.txt";
  WriteFile(file, "0 quit\n");
  ASSERT_EQ(::symlink(file.c_str(), (tmp / "link.txt").c_str()), 0);
  ASSERT_EQ(::mkfifo((tmp / "fifo").c_str(), 0600), 0);
  WriteFile(tmp / "theirs.txt", "0 shot /x.png\n");
  // One byte over the limit of 100 passed to ReadNamed, so it tests the boundary itself.
  WriteFile(tmp / "big.txt", std::string(101, 'x'));
  struct Case {
    std::string path;
    int err;  // 0: read
    const char* why;
  };
  const Case cases[] = {
      {file, 0, ""},
      {tmp / "link.txt", 0, ""},
      {tmp / "fifo", EINVAL, "it is not a regular file"},
      {tmp / "theirs.txt", EPERM, "it is another user's file"},
      {tmp.path(), EISDIR, "it is a folder"},
      {tmp / "big.txt", EFBIG, "over 100 bytes"},
      {tmp / "missing.txt", ENOENT, "open failed"},
  };
  FaultOps ops;
  ops.fakeOwnerOf = tmp / "theirs.txt";
  ops.fakeOwner = ::geteuid() + 1000;
  ScopedOps scoped(&ops);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // A failed read must leave the caller's string alone, and this marker shows whether it did.
    std::string out = "untouched";
    std::string why;
    // Cleared so that an errno left over from an earlier case cannot pass for this one's.
    errno = 0;
    const bool read = Files::ReadNamed(c.path, 100, out, why);
    if (c.err == 0) {
      EXPECT_TRUE(read) << why;
      EXPECT_EQ(out, "0 quit\n");
      continue;
    }
    EXPECT_FALSE(read);
    EXPECT_EQ(errno, c.err);
    EXPECT_NE(why.find(c.why), std::string::npos) << why;
    EXPECT_EQ(out, "untouched");
  }
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ASSERT_EQ(::write(fds[1], "1 quit\n", 7), 7);
  ::close(fds[1]);
  std::string out;
  std::string why;
  EXPECT_TRUE(Files::ReadNamed("/dev/fd/" + std::to_string(fds[0]), 100, out, why)) << why;
  EXPECT_EQ(out, "1 quit\n");
  ::close(fds[0]);
}

TEST_F(FilesTest, TraceLabelNamesTheRootFolder) {
  // Puts the cache inside the data folder, so that a path in the cache lies below two roots at
  // once.
  Files::SetRoots(tmp / "data", tmp / "data/cache", tmp / "pictures");
  const std::pair<std::string, std::string> cases[] = {
      {tmp / "data/prefs.txt", "data/prefs.txt"},
      {tmp / "data/cache/photo.png", "cache/photo.png"},  // the deeper root wins
      {tmp / "pictures/a/b.png", "pictures/a/b.png"},
      {tmp / "database/x", tmp / "database/x"},  // a name that only starts like a root
      {tmp / "data", tmp / "data"},
      {"/elsewhere/file", "/elsewhere/file"},
  };
  // A path below no root keeps its full form as the label, and so does a root folder itself.
  // "database/x" shows that a root matches by whole path parts, not by leading letters.
  for (const auto& [path, label] : cases) EXPECT_EQ(Files::TraceLabel(path), label) << path;
}

TEST_F(FilesTest, ReadAllReadsFilesButNotSymlinksFifosOrFolders) {
  const std::string file = tmp / "file";
  const std::string link = tmp / "link";
  const std::string fifo = tmp / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // The length is given because the text holds a zero byte; without it the string would stop after
  // "bin".
  WriteFile(file, std::string("bin\0ary", 7));
  ASSERT_EQ(::symlink(file.c_str(), link.c_str()), 0);
  std::string out;
  ASSERT_TRUE(Files::ReadAll(file, out));
  EXPECT_EQ(out, std::string("bin\0ary", 7));
  // Here ReadAll differs from ReadNamed: a symlink to a perfectly readable file is refused, with
  // ELOOP.
  EXPECT_FALSE(Files::ReadAll(link, out));
  // Callers tell the refusals apart by errno, so it must survive the cleanup inside ReadAll and be
  // checked before another call changes it.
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
  // _exit skips the exit handlers and buffers copied from the parent, so the child does not act as
  // a second test runner.
  if (child == 0) ::_exit(0);
  ASSERT_GT(child, 0);
  // Reaping the child frees its process id. Until then it would be a zombie, which still counts as
  // existing when probed with a signal.
  ASSERT_EQ(::waitpid(child, nullptr, 0), child);

  const std::string dir = Files::DataDir();
  // A temporary name is a dot, the target's file name, ".tmp-", the writer's process id and a
  // suffix. The id is what tells a leftover from a write still under way.
  const std::string dead = ".prefs.txt.tmp-" + std::to_string(child) + "-0-1";
  const std::string mine = ".prefs.txt.tmp-" + std::to_string(::getpid()) + "-0-1";
  // A living process other than this one: its temporary file may still be in use, so sparing just
  // our own would not be enough.
  const std::string parent = ".prefs.txt.tmp-" + std::to_string(::getppid()) + "-0-1";
  // Comes from the dead process but belongs to another target, so a cleanup for prefs.txt must
  // leave it.
  const std::string other = ".other.txt.tmp-" + std::to_string(child) + "-0-1";
  for (const std::string& n : {dead, mine, parent, other, std::string("prefs.txt")}) {
    WriteFile(dir + "/" + n, "x");
  }
  Files::RemoveStaleTemps(dir + "/prefs.txt");
  EXPECT_EQ(ListDir(dir), (std::set<std::string>{mine, parent, other, "prefs.txt"}));
}

}  // namespace
}  // namespace denim
