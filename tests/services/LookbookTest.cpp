// The lookbook's files: the newest 60 photos kept, newest first; a damaged or foreign file
// skipped with one line; a write killed half-way leaves the photos readable; and the level's
// photo lands in it after the photo file, with no store write of its own.
#include "services/Lookbook.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/GameManager.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Trace.h"
#include "platform/render/Png.h"
#include "platform/render/Texture.h"
#include "platform/services/RecordingAdSdk.h"
#include "platform/services/ShareSheet.h"
#include "services/ScreenShareEndPanel.h"
#include "support/FileTestSupport.h"
#include "support/GameFixture.h"
#include "ui/UIManager.h"

namespace denim {
namespace {

using test::ListDir;
using test::TempDir;

// A small photo whose first pixel says which one it is.
std::string Photo(int mark, int width = 12, int height = 9, int channels = 3) {
  // The mark survives only as one byte, so it has to stay within 0 to 255; the tests here go up to
  // 65. The other samples are all 200, which leaves the first one as the only difference between
  // two photos of one size.
  std::vector<uint8_t> px(static_cast<size_t>(width * height * channels), 200);
  px[0] = static_cast<uint8_t>(mark);
  std::string png;
  EXPECT_TRUE(EncodePng(px.data(), width, height, channels, true, png));
  return png;
}

// Gathers the text of log, warn and error events from the current in-memory capture, in trace
// order. A test that wants the lines of one step alone calls Trace::CaptureToMemory() again just
// before that step.
std::vector<std::string> Lines() {
  std::vector<std::string> out;
  for (const Json& e : Trace::Events()) {
    const std::string ev = e["ev"];
    if (ev == "log" || ev == "warn" || ev == "error") out.push_back(e["text"]);
  }
  return out;
}

class LookbookFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    Trace::CaptureToMemory();
    Log::SetQuiet(true);
    // All three roots lie under the test's own temporary folder, so each test starts with an empty
    // lookbook. A fatal failure here makes gtest skip the test body, so no test runs against other
    // roots.
    ASSERT_TRUE(Files::SetRoots(dir / "data", dir / "cache", dir / "pictures"));
  }
  void TearDown() override {
    Log::SetQuiet(false);
    Trace::Close();
  }
  std::string Folder() { return dir / "data/lookbook"; }

  TempDir dir;
};

TEST_F(LookbookFiles, KeepsTheLastSixtyNewestFirstEachWrittenPrivatelyAndTraced) {
  // 65 photos against a limit of 60 push out customers 1 to 5. Index 0 is then customer 65 and
  // index 59 is customer 6.
  for (int customer = 1; customer <= 65; ++customer) {
    ASSERT_TRUE(Lookbook::Add(Photo(customer), 12, 9, customer));
  }
  const std::vector<LookbookEntry> photos = Lookbook::List();
  ASSERT_EQ(photos.size(), 60u);
  for (size_t i = 0; i < photos.size(); ++i) {
    const int customer = 65 - static_cast<int>(i);
    EXPECT_EQ(photos[i].customer, customer);
    // Sequence and customer agree only because the folder started empty and each add takes the
    // next number from 1.
    EXPECT_EQ(photos[i].sequence, customer);
    TexturePtr t = Lookbook::Load(photos[i]);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->Row(0)[0], customer) << "the photo written for customer " << customer;
  }
  EXPECT_EQ(ListDir(Folder()).size(), 60u) << "the older ones are removed from the disk";
  // gtest evaluates the streamed message only when the check fails, so Lines()[0] is not reached
  // while the list is empty.
  EXPECT_TRUE(Lines().empty()) << Lines()[0];
  const std::vector<Json> files = Trace::Events("file");
  // One file event per photo written, 65 in all: removing the five oldest adds none.
  ASSERT_EQ(files.size(), 65u);
  EXPECT_EQ(files[0]["path"], "data/lookbook/photo-00000001-customer-1.png");
  EXPECT_EQ(files[0]["w"], 12);
  EXPECT_EQ(files[64]["path"], "data/lookbook/photo-00000065-customer-65.png");
  struct stat st {};
  ASSERT_EQ(::stat(photos[0].path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(Folder().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(LookbookFiles, TheNumberGoesOnFromTheNewestLeftOnDisk) {
  ASSERT_TRUE(Lookbook::Add(Photo(1), 12, 9, 4));
  ::mkdir(Folder().c_str(), 0700);
  // Written straight to disk, past Add, so only a look at the folder can reveal number 41. The
  // next photo must be 42; a count kept in memory would give 2, and counting the files would give
  // 3.
  test::WriteFile(Folder() + "/" + Lookbook::FileName(41, 9), Photo(2));
  ASSERT_TRUE(Lookbook::Add(Photo(3), 12, 9, 10));
  const std::vector<LookbookEntry> photos = Lookbook::List();
  ASSERT_EQ(photos.size(), 3u);
  EXPECT_EQ(photos[0].sequence, 42);
  EXPECT_EQ(photos[0].customer, 10);
  EXPECT_EQ(photos[1].customer, 9);
  EXPECT_EQ(photos[2].customer, 4);
}

TEST_F(LookbookFiles, ADamagedOrForeignFileIsSkippedWithOneLineAndLeftAlone) {
  const std::string good = Photo(7);
  std::string flipped = good;
  flipped[flipped.size() / 2] ^= 0x40;  // inside the pixels: their checksum no longer holds
  struct Case {
    const char* what;
    std::string name;
    std::string bytes;  // "DIR": a folder; "LINK": a symlink to a good photo
  };
  // The first five have a proper name and bad bytes, the next four good bytes and a bad name, the
  // last two a proper name on something that is no regular file. Number 3 follows the two good
  // photos, so an entry wrongly accepted would come first in the list. Dropping 12 bytes removes
  // exactly the closing IEND chunk of a PNG: length, type and checksum, 4 bytes each.
  const Case cases[] = {
      {"cut short", Lookbook::FileName(3, 3), good.substr(0, good.size() / 2)},
      {"no end", Lookbook::FileName(3, 3), good.substr(0, good.size() - 12)},
      {"a flipped bit", Lookbook::FileName(3, 3), flipped},
      {"empty", Lookbook::FileName(3, 3), ""},
      {"text", Lookbook::FileName(3, 3), "not a picture at all"},
      {"a foreign name", "holiday.png", good},
      {"a name with a new line", "x\nphoto: shown", good},
      {"a foreign number", "photo-0000000x-customer-3.png", good},
      {"no sequence", "photo-00000000-customer-3.png", good},
      {"a folder", Lookbook::FileName(3, 3), "DIR"},
      {"a symlink", Lookbook::FileName(3, 3), "LINK"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ::system(("rm -rf '" + Folder() + "'").c_str());
    // The folder was just deleted, so these two take numbers 1 and 2 again in every round.
    ASSERT_TRUE(Lookbook::Add(good, 12, 9, 1));
    ASSERT_TRUE(Lookbook::Add(good, 12, 9, 2));
    const std::string path = Folder() + "/" + c.name;
    if (c.bytes == "DIR") {
      ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
    } else if (c.bytes == "LINK") {
      // The link's target is a whole photo outside the lookbook, so it can be refused only for
      // being a link, not for its content.
      test::WriteFile(dir / "elsewhere.png", good);
      ASSERT_EQ(::symlink((dir / "elsewhere.png").c_str(), path.c_str()), 0);
    } else {
      test::WriteFile(path, c.bytes);
    }
    // A fresh capture after the set-up, so that the one line counted below comes from List.
    Trace::CaptureToMemory();
    const std::vector<LookbookEntry> photos = Lookbook::List();
    ASSERT_EQ(photos.size(), 2u);
    EXPECT_EQ(photos[0].customer, 2);
    EXPECT_EQ(photos[1].customer, 1);
    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    // The line must show a line break in a name as '?', as in "x?photo: shown", so that one file
    // name cannot spread over two log lines.
    std::string shown = c.name;
    std::replace(shown.begin(), shown.end(), '\n', '?');
    EXPECT_NE(lines[0].find(shown), std::string::npos) << lines[0];
    // lstat looks at the entry itself, so the symlink case checks the link and not the photo it
    // points to.
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << "what is not ours is not removed";
  }
}

TEST_F(LookbookFiles, APngChecksReadsWholeRgbPhotosOnly) {
  std::string why;
  EXPECT_TRUE(Lookbook::LooksWhole(Photo(1), why)) << why;
  // Four channels pass as well as three.
  EXPECT_TRUE(Lookbook::LooksWhole(Photo(1, 5, 5, 4), why)) << why;
  // 40 bytes reach past the PNG signature and header chunk (8 + 25 = 33), so the file is
  // recognised as a PNG and fails for its missing rest, unlike the text below.
  EXPECT_FALSE(Lookbook::LooksWhole(Photo(1).substr(0, 40), why));
  EXPECT_EQ(why, "cut short");
  EXPECT_FALSE(Lookbook::LooksWhole("GIF89a", why));
  EXPECT_EQ(why, "not a PNG");
}

// The writer killed in the middle of a photo's bytes: the photos before it still list and
// load, the half-written temporary file is never taken for a photo, and the next photo
// clears it away.
TEST_F(LookbookFiles, AKillWhileAPhotoIsWrittenLeavesTheLookbookReadable) {
  ASSERT_TRUE(Lookbook::Add(Photo(1), 12, 9, 1));
  ASSERT_TRUE(Lookbook::Add(Photo(2), 12, 9, 2));
  // A big photo, so that half of it is a real file of its own.
  std::vector<uint8_t> noise(300 * 300 * 3);
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<uint8_t>(i * 7919 % 251);
  std::string big;
  ASSERT_TRUE(EncodePng(noise.data(), 300, 300, 3, true, big));

  // Half of the bytes really reach the file before the kill. SIGKILL cannot be caught, so no
  // clean-up code of the writer runs, and the return after it is never reached.
  struct KilledMidWrite : FileOps {
    long Write(int fd, const void* data, size_t size) override {
      FileOps::Write(fd, data, size / 2);
      ::raise(SIGKILL);
      return -1;
    }
  };
  // The child inherits the roots and works in the same folder, but the file operations it installs
  // are its own; the parent's stay as they were. Should the kill not come, _exit ends the child
  // without running the fixture's destructors, which belong to the parent, and the signal check
  // below fails.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    static KilledMidWrite killed;
    Files::SetOps(&killed);
    Lookbook::Add(big, 300, 300, 3);
    ::_exit(0);
  }
  int status = 0;
  // The folder is read only after the child has ended, so its state no longer changes.
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

  std::vector<std::string> temps;
  for (const std::string& name : ListDir(Folder())) {
    // A leading dot is what tells a temporary file from a photo here.
    if (name[0] == '.') temps.push_back(name);
  }
  ASSERT_EQ(temps.size(), 1u) << "the kill left its half-written file";
  const std::vector<LookbookEntry> photos = Lookbook::List();
  ASSERT_EQ(photos.size(), 2u);
  for (const LookbookEntry& e : photos) EXPECT_TRUE(Lookbook::Load(e)) << e.path;
  EXPECT_TRUE(Lines().empty()) << "our own temporary file is no foreign file: " << Lines()[0];

  ASSERT_TRUE(Lookbook::Add(Photo(4), 12, 9, 4));
  // Two earlier photos and the new one make 3; a leftover temporary file would make 4.
  EXPECT_EQ(ListDir(Folder()).size(), 3u) << "the dead writer's file is gone";
  EXPECT_EQ(Lookbook::List().front().customer, 4);
}

TEST_F(LookbookFiles, AFailedWriteSaysOneLineAndKeepsWhatWasThere) {
  ASSERT_TRUE(Lookbook::Add(Photo(1), 12, 9, 1));
  // Each fault stops the write at a different step, and all must end the same way: Add returns
  // false, one line is logged and the first photo remains alone.
  for (test::Fault fault : {test::Fault::Write, test::Fault::Rename, test::Fault::Open}) {
    SCOPED_TRACE(test::FaultName(fault));
    Trace::CaptureToMemory();
    test::FaultOps faults;
    faults.fault = fault;
    {
      // The faults hold only inside this block, so the listing below runs on the ordinary file
      // operations.
      test::ScopedOps scoped(&faults);
      EXPECT_FALSE(Lookbook::Add(Photo(2), 12, 9, 2));
    }
    EXPECT_EQ(Lines().size(), 1u);
    EXPECT_EQ(ListDir(Folder()).size(), 1u) << "no temporary file is left";
    ASSERT_EQ(Lookbook::List().size(), 1u);
  }
}

// The level's photo: kept after the photo file is written, under the customer's number, with
// the store and the photo sequence's other lines as they were.
class LookbookPhoto : public test::GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    // The ad SDK and share sheet are put in place before the game loads, and the SDK finishes its
    // initialization only afterwards, with one frame for the game to take it in.
    AdSdk::SetCurrent(&sdk);
    sdk.Attach(world);
    ShareSheet::SetCurrent(&sheet);
    sheet.Attach(world);
    LoadGame();
    sdk.CompleteInitialization();
    Frames(1);
  }
  void TearDown() override {
    // The fixture owns both objects, so the global pointers are cleared before they are destroyed.
    AdSdk::SetCurrent(nullptr);
    ShareSheet::SetCurrent(nullptr);
    GameFixture::TearDown();
  }
  RecordingAdSdk sdk;
  RecordingShareSheet sheet;
};

TEST_F(LookbookPhoto, TheLevelsPhotoIsKeptRightAfterThePhotoFileWithNoStoreWrite) {
  // The level number is what ends up as the customer in the photo's file name, customer-17 below.
  GameManager::instance->currentLevel = 17;
  UIManager::instance->ShowEndScreenShare();
  Frames(1);
  // Counted once the panel is up, so that only store writes caused by the photo itself could
  // change it.
  const size_t storeBefore = Count("store");
  ScreenShareEndPanel::ins->OnScreenShootButtonPressed();
  Seconds(1.5);
  EXPECT_EQ(Count("store"), storeBefore);
  std::vector<std::string> paths;
  for (const Json& e : Trace::Events("file")) {
    const std::string p = e["path"];
    // Cached assets may be written at any point of the run; without them the last two paths are
    // the photo file and then its lookbook copy.
    if (p.rfind("cache/assets", 0) != 0) paths.push_back(p);
  }
  ASSERT_GE(paths.size(), 2u);
  EXPECT_EQ(paths[paths.size() - 2], "cache/shared img.png");
  EXPECT_EQ(paths.back(), "data/lookbook/photo-00000001-customer-17.png");
  const std::vector<LookbookEntry> photos = Lookbook::List();
  ASSERT_EQ(photos.size(), 1u);
  // The two files match byte for byte, not just in their pixels.
  EXPECT_EQ(test::ReadFile(photos[0].path), test::ReadFile(dir / "cache/shared img.png"));
  // A share captures the preview again: that is no level's photo.
  ScreenShareEndPanel::ins->OnShareScreenButton();
  Frames(3);
  EXPECT_EQ(Lookbook::List().size(), 1u);
}

}  // namespace
}  // namespace denim
