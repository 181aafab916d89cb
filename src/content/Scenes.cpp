#include "content/Scenes.h"

#include "content/AdsScene.h"
#include "content/DemoScene.h"
#include "content/GameArt.h"
#include "content/GameScene.h"
#include "content/GuidanceBuild.h"
#include "content/Model3D.h"
#include "content/Pictures.h"
#include "content/SandboxScene.h"
#include "content/SettingsArt.h"
#include "content/Sounds.h"
#include "content/WinPanelScene.h"
#include "platform/WarmUp.h"
#include "platform/World.h"

namespace denim {

// The game's generated sounds and painted pictures, made on other threads while the scene is
// built. Each is made once per process and is the same whoever makes it; the build waits for
// them before its end. A reload finds them made and starts no thread.
class GameWarmUp {
 public:
  GameWarmUp() {
    pieces_.Begin("sounds", [] { Sounds::Get("music"); });
    pieces_.Begin("stickers", [] {
      // Drawn by the font engine, one at a time: a fresh start's longest wait after the music.
      for (int i = 0; i < Pictures::kStickerCount; ++i) Pictures::Sticker(i);
      for (int i = 0; i < Pictures::kBurstCount; ++i) Pictures::Burst(i);
    });
    pieces_.Begin("model", [] {
      Pictures::Denim();
      for (int i = 0; i < BodyVariantCount(); ++i) BodyMaterial(i);
      ModelBodyMesh();
      ModelJeansMesh();
      WalkClip();
    });
    pieces_.Begin("settings", [] {
      // The settings row: the warm-up's longest piece when painted (a fresh start's).
      SettingsArt::ToggleOn();
      SettingsArt::ToggleOff();
      SettingsArt::KnobOn();
      SettingsArt::KnobOff();
      SettingsArt::Speaker();
      SettingsArt::MusicNote();
      SettingsArt::Vibrate();
      SettingsArt::Reload();
      SettingsArt::Levels();
      SettingsArt::Close();
      for (int i = 0; i < BodyVariantCount(); ++i) AvatarPortrait(i);
    });
    pieces_.Begin("icons", [] {
      Pictures::RoundedRect();
      Pictures::Circle();
      Pictures::Ring();
      Pictures::Coin();
      Pictures::Heart();
      Pictures::Gear();
      for (int i = 0; i < Pictures::kStageIconCount; ++i) Pictures::StageIcon(i);
      Pictures::Check();
      Pictures::FlipArrow();
      Pictures::Hand();
      Pictures::Cloud();
      Pictures::JeansSilhouette();
      GameArt::StageTodo();
      GameArt::StageIn();
      GameArt::StageDone();
      GameArt::SoftDot();
    });
  }

 private:
  // Waits, when it goes, for what it began or found under way.
  WarmUp pieces_;
};

namespace {

void BuildGameSceneWarm() {
  // Begun before the window opened, the pieces are made or under way: the build waits for
  // those under way and begins none of them again.
  GameWarmUp warm;
  BuildGameScene();
}

}  // namespace

std::shared_ptr<GameWarmUp> BeginSceneWarmUp(const std::string& scene) {
  if (!scene.empty() && scene != "game") return nullptr;
  return std::make_shared<GameWarmUp>();
}

void RegisterScenes() {
  World::RegisterScene(0, "game", BuildGameSceneWarm);
  World::RegisterScene(1, "sandbox", BuildSandboxScene);
  World::RegisterScene(2, "demo", BuildDemoScene);
  World::RegisterScene(3, "ads", BuildAdsScene);
  World::RegisterScene(4, "guidance", BuildGuidanceScene);
  World::RegisterScene(5, "winpanel", BuildWinPanelScene);
}

}  // namespace denim
