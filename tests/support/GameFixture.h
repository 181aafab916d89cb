// A World holding the game scene, with the store in a private folder, a seeded random source
// and the trace captured in memory. No window and no drawing: operations are called directly
// (the headless runner tests press the controls).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "content/Scenes.h"
#include "platform/Files.h"
#include "platform/Input.h"
#include "platform/Prefs.h"
#include "platform/Random.h"
#include "platform/Trace.h"
#include "platform/World.h"
#include "platform/services/Vibration.h"
#include "support/FileTestSupport.h"

namespace denim::test {

class GameFixture : public ::testing::Test {
 protected:
  static constexpr double kDt = 1.0 / 60.0;

  void SetUp() override {
    Trace::CaptureToMemory();
    Files::SetRoots(dir / "data", dir / "cache", dir / "pictures");
    Prefs::Open(dir / "data/prefs.txt");
    Random::InitState(seed);
    Vibration::Reset();
    Input::Reset();
    RegisterScenes();
  }
  void TearDown() override { Trace::Close(); }

  // Loads the game scene and runs its first frame (the Starts).
  void LoadGame() {
    world.LoadSceneNow(0);
    Frames(1);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.Step(kDt);
  }
  void Seconds(double s) { Frames(static_cast<int>(s / kDt + 0.5)); }
  SceneObject* Find(const std::string& name) { return world.Find(name, true); }
  size_t Count(const std::string& ev) { return Trace::Events(ev).size(); }
  std::vector<int> Vibrations() {
    std::vector<int> out;
    for (const Json& e : Trace::Events("vibrate")) out.push_back(e["ms"].get<int>());
    return out;
  }
  std::vector<std::string> Errors() {
    std::vector<std::string> out;
    for (const Json& e : Trace::Events("error")) out.push_back(e["text"].get<std::string>());
    return out;
  }

  uint64_t seed = 3;
  TempDir dir;
  World world;
};

}  // namespace denim::test
