#include "content/WinPanelScene.h"

#include "content/GameScene.h"
#include "platform/Component.h"
#include "platform/World.h"
#include "ui/UIManager.h"

namespace denim {

namespace {
// The authored binding: the level is completed as soon as the scene starts.
class CompleteOnStart : public Component {
 public:
  float match = 0.87f;
  void Start() override { UIManager::instance->LevelCompleted(match); }
};
}  // namespace

void BuildWinPanelScene() {
  BuildGameScene();
  World::Current().CreateObject("CompleteOnStart")->AddComponent<CompleteOnStart>();
}

}  // namespace denim
