// The game scene's warm-up: the first build makes the generated sounds and pictures on threads
// of their own; a reload finds them made and starts none.
#include "content/Scenes.h"

#include <gtest/gtest.h>

#include "platform/WarmUp.h"
#include "support/GameFixture.h"

namespace denim {
namespace {

class SceneWarmUp : public test::GameFixture {};

TEST_F(SceneWarmUp, AReloadWithEverythingMadeStartsNoThread) {
  LoadGame();
  const int afterFirst = WarmUp::ThreadsStarted();
  for (int i = 0; i < 3; ++i) {
    world.LoadSceneNow(0);
    Frames(1);
  }
  EXPECT_EQ(WarmUp::ThreadsStarted(), afterFirst);
  // Nor does the warm-up a start begins before its window opens.
  BeginSceneWarmUp("game").reset();
  EXPECT_EQ(WarmUp::ThreadsStarted(), afterFirst);
}

}  // namespace
}  // namespace denim
