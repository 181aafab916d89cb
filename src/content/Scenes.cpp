#include "content/Scenes.h"

#include "content/AdsScene.h"
#include "content/DemoScene.h"
#include "content/GameScene.h"
#include "content/GuidanceBuild.h"
#include "content/SandboxScene.h"
#include "platform/World.h"

namespace denim {

void RegisterScenes() {
  World::RegisterScene(0, "game", BuildGameScene);
  World::RegisterScene(1, "sandbox", BuildSandboxScene);
  World::RegisterScene(2, "demo", BuildDemoScene);
  World::RegisterScene(3, "ads", BuildAdsScene);
  World::RegisterScene(4, "guidance", BuildGuidanceScene);
}

}  // namespace denim
