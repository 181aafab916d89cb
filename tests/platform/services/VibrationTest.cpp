/*
 * Checks the vibration switch through two records of the same buzzes: the trace events and a fake
 * device that stores each duration. The switch and device are static state shared between tests,
 * so the fixture resets them before and after each one.
 */
#include "platform/services/Vibration.h"

#include <vector>

#include <gtest/gtest.h>

#include "platform/Trace.h"
#include "support/FileTestSupport.h"

namespace denim {
namespace {

class VibrationTest : public testing::Test {
 protected:
  void SetUp() override {
    Vibration::Reset();
    Vibration::SetDevice([this](int ms) { device.push_back(ms); });
  }
  void TearDown() override {
    // The installed callback captures this fixture, so it must be replaced before the fixture is
    // destroyed.
    Vibration::SetDevice({});
    Vibration::Reset();
  }

  // The buzzes the trace recorded, in ms.
  static std::vector<int> Buzzes() {
    std::vector<int> out;
    for (const Json& e : Trace::Events("vibrate")) out.push_back(e["ms"].get<int>());
    return out;
  }

  test::TraceCapture trace;
  std::vector<int> device;
};

TEST_F(VibrationTest, OnItBuzzesForTheAskedTime) {
  EXPECT_TRUE(Vibration::IsEnabled());
  Vibration::Vibrate(35);
  // Zero and negative durations reach neither the trace nor the device, leaving 35 alone in both.
  Vibration::Vibrate(0);
  Vibration::Vibrate(-5);
  EXPECT_EQ(Buzzes(), std::vector<int>{35});
  EXPECT_EQ(device, std::vector<int>{35});
}

TEST_F(VibrationTest, OffNothingBuzzesAndSwitchingOnBuzzesOnce) {
  Vibration::SetEnabled(false);
  EXPECT_FALSE(Vibration::IsEnabled());
  Vibration::Vibrate(100);
  Vibration::SetEnabled(false);
  EXPECT_TRUE(Buzzes().empty());

  Vibration::SetEnabled(true);
  Vibration::SetEnabled(true);  // already on: no second buzz
  EXPECT_TRUE(Vibration::IsEnabled());
  // The 100 ms asked for while off is dropped, not queued: only the 20 ms switch-on buzz appears.
  EXPECT_EQ(Buzzes(), std::vector<int>{Vibration::kSwitchOnMs});
  EXPECT_EQ(Vibration::kSwitchOnMs, 20);
  EXPECT_EQ(device, std::vector<int>{20});
}

TEST_F(VibrationTest, ResetTurnsItOnWithoutABuzz) {
  Vibration::SetEnabled(false);
  Vibration::Reset();
  EXPECT_TRUE(Vibration::IsEnabled());
  // Turning it on through SetEnabled would have left a 20 ms event here.
  EXPECT_TRUE(Buzzes().empty());
  Vibration::Vibrate(10);
  EXPECT_EQ(Buzzes(), std::vector<int>{10});
}

}  // namespace
}  // namespace denim
