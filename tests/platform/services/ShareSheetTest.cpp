/*
 * Checks sharing a photo with its subject, text and link. The desktop sheet copies the photo into
 * a pictures folder, writes a JSON sidecar beside it, and answers the handler with a result and a
 * target at a later world step. Failures take the same route with a Failed result and one error
 * line. The last test swaps in a recording sheet through the shared current pointer to see what a
 * built request hands over.
 */
#include "platform/services/ShareSheet.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "platform/World.h"
#include "support/FileTestSupport.h"

namespace denim {
namespace {

constexpr double kDt = 1.0 / 60.0;

class ShareSheetTest : public ::testing::Test {
 public:
  void SetUp() override {
    Files::SetRoots(dir / "data", dir / "cache", dir / "pictures");
    test::WriteFile(photo, "PNG bytes of the photo");
    sheet.Attach(world);
  }
  ShareContent Content() const {
    return {photo, "Subject goes here", "@someone #jeans", "https://example.test/jeans"};
  }
  // Joins the result name and the target with a space, so a failure, whose target is empty, is
  // recorded as "Failed " with the space at its end.
  ShareHandler Record() {
    return [this](ShareResult r, const std::string& target) {
      results.push_back(std::string(ShareResultName(r)) + " " + target);
    };
  }

  test::TraceCapture trace;
  test::TempDir dir;
  World world;
  std::string photo = dir / "cache/shared img.png";
  // Takes its folder from dir and is attached to world, so it is declared after both and destroyed
  // before them.
  DesktopShareSheet sheet{dir / "pictures"};
  std::vector<std::string> results;
};

TEST_F(ShareSheetTest, CopiesThePhotoWithASidecarAndReportsNextFrame) {
  sheet.Share(Content(), Record());
  EXPECT_TRUE(results.empty()) << "never inside the call";
  EXPECT_EQ(test::ReadFile(dir / "pictures/Denim Atelier 001.png"), "PNG bytes of the photo");
  const Json sidecar = Json::parse(test::ReadFile(dir / "pictures/Denim Atelier 001.json").value());
  EXPECT_EQ(sidecar["subject"], "Subject goes here");
  EXPECT_EQ(sidecar["text"], "@someone #jeans");
  EXPECT_EQ(sidecar["url"], "https://example.test/jeans");
  EXPECT_EQ(sidecar["photo"], "Denim Atelier 001.png");
  world.Step(kDt);
  EXPECT_EQ(results, std::vector<std::string>{"Shared Pictures folder"});

  const auto shares = Trace::Events("share");
  ASSERT_EQ(shares.size(), 1u);
  EXPECT_EQ(shares[0]["file"], "cache/shared img.png");
  EXPECT_EQ(shares[0]["subject"], "Subject goes here");
  EXPECT_EQ(shares[0]["url"], "https://example.test/jeans");
  EXPECT_EQ(shares[0]["result"], "Shared");
  EXPECT_EQ(shares[0]["copy"], "pictures/Denim Atelier 001.png");
}

// With 001.png taken, the two shares get 002 and 003. Both are made before the world steps, so a
// name counts as used as soon as Share returns.
TEST_F(ShareSheetTest, EveryShareGetsANameOfItsOwn) {
  test::WriteFile(dir / "pictures/Denim Atelier 001.png", "the player's older photo");
  sheet.Share(Content(), Record());
  sheet.Share(Content(), Record());
  world.Step(kDt);
  EXPECT_EQ(test::ReadFile(dir / "pictures/Denim Atelier 001.png"), "the player's older photo");
  EXPECT_TRUE(test::ReadFile(dir / "pictures/Denim Atelier 002.png"));
  EXPECT_TRUE(test::ReadFile(dir / "pictures/Denim Atelier 003.json"));
  EXPECT_EQ(results.size(), 2u);
}

TEST_F(ShareSheetTest, FailuresGiveOneLineAndAFailedResult) {
  // Each arrange step breaks one thing on disk, and the end of the loop repairs the photo and the
  // folder, so the cases don't build on each other.
  const struct {
    const char* what;
    std::function<void(ShareSheetTest&)> arrange;
  } cases[] = {
      {"missing photo", [](ShareSheetTest& t) { ::unlink(t.photo.c_str()); }},
      {"missing folder", [](ShareSheetTest& t) { ::rmdir((t.dir / "pictures").c_str()); }},
      {"folder is a symlink",
       [](ShareSheetTest& t) {
         ::rmdir((t.dir / "pictures").c_str());
         ::mkdir((t.dir / "real").c_str(), 0755);
         ::symlink((t.dir / "real").c_str(), (t.dir / "pictures").c_str());
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.arrange(*this);
    // Started after the arrangement and fresh for each case, so the counts below cover one share.
    test::TraceCapture capture;
    results.clear();
    sheet.Share(Content(), Record());
    world.Step(kDt);
    EXPECT_EQ(results, std::vector<std::string>{"Failed "});
    EXPECT_EQ(Trace::Events("error").size(), 1u);
    EXPECT_EQ(Trace::Events("share").at(0)["result"], "Failed");
    // Put things back for the next case.
    ::unlink((dir / "pictures").c_str());
    ::mkdir((dir / "pictures").c_str(), 0755);
    test::WriteFile(photo, "PNG bytes of the photo");
  }
}

TEST_F(ShareSheetTest, AFailingWriteIsAFailedResult) {
  test::FaultOps ops;
  // The copy is written under another name and then renamed into place, so failing the rename
  // tests the cleanup of a file that already has its bytes.
  ops.fault = test::Fault::Rename;
  test::ScopedOps scoped(&ops);
  sheet.Share(Content(), Record());
  world.Step(kDt);
  EXPECT_EQ(results, std::vector<std::string>{"Failed "});
  EXPECT_EQ(Trace::Events("error").size(), 1u);
  EXPECT_TRUE(test::ListDir(dir / "pictures").empty()) << "nothing half-written left behind";
}

TEST_F(ShareSheetTest, TheRequestIsBuiltInTheGamesOrderAndTheRecorderKeepsIt) {
  RecordingShareSheet recorder;
  recorder.Attach(world);
  recorder.result = ShareResult::NotShared;
  recorder.target = "Mail";
  ShareSheet::SetCurrent(&recorder);
  ShareRequest()
      .AddFile(photo)
      .SetSubject("Subject goes here")
      .SetText("text")
      .SetUrl("https://example.test/jeans")
      .SetCallback(Record())
      .Share();
  // The recorder is a local, so the shared pointer must be cleared before the test ends or it
  // would dangle.
  ShareSheet::SetCurrent(nullptr);
  ASSERT_EQ(recorder.requests.size(), 1u);
  EXPECT_EQ(recorder.requests[0].file, photo);
  EXPECT_EQ(recorder.requests[0].text, "text");
  EXPECT_TRUE(results.empty());
  world.Step(kDt);
  EXPECT_EQ(results, std::vector<std::string>{"NotShared Mail"});
}

}  // namespace
}  // namespace denim
