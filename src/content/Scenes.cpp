#include "content/Scenes.h"

#include "content/DemoScene.h"
#include "content/GameScene.h"
#include "platform/World.h"

namespace denim {

void RegisterScenes() {
  World::RegisterScene(0, "game", BuildGameScene);
  World::RegisterScene(2, "demo", BuildDemoScene);
}

}  // namespace denim
