#include "content/Scenes.h"

#include "content/DemoScene.h"
#include "content/SandboxScene.h"
#include "platform/World.h"

namespace denim {

void RegisterScenes() {
  // Until the game scene exists, the demo stands at index 0.
  World::RegisterScene(0, "demo", BuildDemoScene);
  World::RegisterScene(1, "sandbox", BuildSandboxScene);
}

}  // namespace denim
