// The analytics reporter: "Game Launched" at every load of the game scene, and a second
// reporter in one scene that warns, stays unregistered and still sends its own event.
#include "services/AnalyticsManager.h"

#include <gtest/gtest.h>

#include "game/GameManager.h"
#include "platform/services/FileAnalytics.h"
#include "support/GameFixture.h"

namespace denim {
namespace {

using test::GameFixture;

// Checks what the analytics reporter sends by keeping its records in memory and reading them back
// in order. The recorder is made current before the scene loads, because the reporter sends its
// first records during the load.
class AnalyticsManagerTest : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    AnalyticsSdk::SetCurrent(&sdk);
  }
  void TearDown() override {
    AnalyticsSdk::SetCurrent(nullptr);
    GameFixture::TearDown();
  }
  std::vector<std::string> Events() {
    std::vector<std::string> out;
    // A record without a name is listed by its event, and one with neither as an empty string.
    for (const Json& r : sdk.records) out.push_back(r.value("name", r.value("event", "")));
    return out;
  }
  RecordingAnalytics sdk;
};

TEST_F(AnalyticsManagerTest, EveryLevelInitialisesAndSendsGameLaunched) {
  LoadGame();
  for (int i = 0; i < 2; ++i) {
    GameManager::instance->OnRestartLevel();
    Frames(2);
  }
  // Three pairs: one from the first load and one from each of the two restarts.
  EXPECT_EQ(Events(), (std::vector<std::string>{"initialize", "Game Launched", "initialize",
                                                "Game Launched", "initialize", "Game Launched"}));
  EXPECT_EQ(sdk.records[1]["status"], "Start");
}

TEST_F(AnalyticsManagerTest, ASecondReporterWarnsAndStillSendsItsOwnEvent) {
  LoadGame();
  AnalyticsManager* first = AnalyticsManager::instance.Get();
  world.CreateObject("SecondReporter")->AddComponent<AnalyticsManager>();
  Frames(1);
  EXPECT_EQ(AnalyticsManager::instance.Get(), first);
  ASSERT_EQ(Trace::Events("warn").size(), 1u);
  EXPECT_EQ(Trace::Events("warn")[0]["text"], " AS Singletone Error");
  // Two records from each reporter, so the next ones start at index 4.
  EXPECT_EQ(Events().size(), 4u);
  first->ReportEventComplete("tutorial");
  first->ReportEventFail("boss");
  // Sent through the first reporter, which stays the registered one.
  EXPECT_EQ(sdk.records[4]["status"], "Complete");
  EXPECT_EQ(sdk.records[5]["status"], "Fail");
  EXPECT_EQ(sdk.records[5]["name"], "boss");
}

}  // namespace
}  // namespace denim
