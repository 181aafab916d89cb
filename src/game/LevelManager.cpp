/*
 * Runs one level from the drawn wish to the share panel. Start draws the model's look and the
 * wished jeans colour, StartPlaying moves the camera into the game, and from then on currentStage
 * decides what a chooser, next or done press does. The player's choices gather in
 * selectedJeansColor and selectDinimIDS; leaving the painting stage scores them against
 * rightJeansColor and rightDenimId and starts the timed walk. Work that spans frames runs as a
 * sequence: GotoStage for the finale, WaitFrameToAdd for a paint target.
 */
#include "game/LevelManager.h"

#include <string>

#include "audio/AudioManagerMain.h"
#include "audio/EmojiParticles_Manager.h"
#include "game/CharcterHolder.h"
#include "game/ColoringShape_Manager.h"
#include "game/JeansColor_Manager.h"
#include "game/SelectingShape_Manager.h"
#include "game/StageHolder.h"
#include "game/StartAreaHolder.h"
#include "platform/Camera.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/Singleton.h"
#include "platform/Trace.h"
#include "platform/Tweens.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/MeshCollider.h"
#include "platform/render/PaintCanvas.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/services/Vibration.h"
#include "services/ScreenShareEndPanel.h"
#include "ui/UIManager.h"

namespace denim {

Ref<LevelManager> LevelManager::instance;

void LevelManager::Awake() {
  RegisterSingleton(instance, this, SingletonRule::DestroyDuplicate);
}

const AvatarSkins& LevelManager::Skins() const {
  if (!avatarSkins) throw ContentError("avatarSkins is missing");
  return *avatarSkins;
}

void LevelManager::Start() {
  UIManager::instance->ChangeProgressState(0);
  const AvatarSkins& skins = Skins();
  // An empty list has to stop here, since the lookup below would read past its end. The draw's
  // upper bound is exclusive: with 3 avatars `a` is 0, 1 or 2.
  if (skins.avatarDatas.empty()) throw ContentError("avatarSkins.avatarDatas is empty");
  const int a = Random::Range(0, static_cast<int>(skins.avatarDatas.size()));
  avatarIndex_ = a;
  const AvatarData& avatar = skins.avatarDatas[static_cast<size_t>(a)];
  startAreaHolder->ChangeCharcterBody(avatar.avatarMAt);
  charcterHolder->ChangeBodyMat(avatar.avatarMAt);
  screenShareEndPanel->ChangeAvatarImage(avatar.avatarImage);

  if (skins.jeansColors.empty()) throw ContentError("avatarSkins.jeansColors is empty");
  const int b = Random::Range(0, static_cast<int>(skins.jeansColors.size()));
  // Kept as an index into jeansColors because CalculateRating compares it with the id of the
  // pressed colour button.
  rightJeansColor = b;
  startAreaHolder->ChangeJeansColor(skins.jeansColors[static_cast<size_t>(b)].JeansColor);
}

void LevelManager::StartPlaying() {
  jeansColor->StartLevelPlaying();
  mainCamera->transform()->SetPosition(inGameCamPos->Position());
  mainCamera->transform()->SetRotation(inGameCamPos->Rotation());
  startArea->SetActive(false);
  Log::Line("customer " + std::to_string(avatarIndex_) + " wishes jeans colour " +
            std::to_string(rightJeansColor) + " and sticker " + std::to_string(rightDenimId));
  SetStage(GameStages::colorJeans);
}

void LevelManager::SetStage(GameStage stage) {
  currentStage = stage;
  Trace::Emit("stage", {{"value", static_cast<int>(stage)}});
}

void LevelManager::OnSelectShapeButtonPressed(int id) {
  // One handler serves both choosers, so the stage decides whether `id` is a jeans colour or a
  // sticker. A colour press replaces the earlier choice, while sticker ids pile up, duplicates
  // included. An id whose spawn throws is not recorded.
  switch (currentStage) {
    case GameStages::colorJeans:
      jeansColor->OnChangeJeansColorPressed(id);
      selectedJeansColor = id;
      break;
    case GameStages::chooseSticker:
      selectingShape->SpawnPrefabFromDecalAsset(id);
      selectDinimIDS.push_back(id);
      break;
    case GameStages::paintImge:
    case GameStages::addEffects:
      break;
  }
}

void LevelManager::OnNextButtonPressed() {
  Vibration::Vibrate(50);
  // The first three cases set the new stage before they call the step managers, so currentStage
  // already names the new stage while the old step closes.
  switch (currentStage) {
    case GameStages::colorJeans:
      SetStage(GameStages::chooseSticker);
      jeansColor->StepCompleted();
      selectingShape->StartStepPlaying();
      EmojiParticles_Manager::instance->PlayRandomGoodParticles();
      UIManager::instance->ChangeProgressState(1);
      break;
    case GameStages::chooseSticker:
      SetStage(GameStages::paintImge);
      selectingShape->StepCompleted();
      coloringShape->StartLevelPlaying();
      Tweens::FieldOfView(mainCamera.Live(), 60, 0.75f);
      EmojiParticles_Manager::instance->PlayRandomGoodParticles();
      UIManager::instance->ChangeProgressState(2);
      break;
    case GameStages::paintImge: {
      SetStage(GameStages::addEffects);
      coloringShape->StepCompleted();
      // The walk runs on its own from here; the rating and the likes are given to the panel in
      // this same call, about 3 s before the sequence shows the end screen.
      StartSequence(GotoStage());
      EmojiParticles_Manager::instance->PlayRandomGoodParticles();
      UIManager::instance->ChangeProgressState(3);
      const int rating = CalculateRating();
      screenShareEndPanel->SetCoinsValueText(rating);
      const int32_t likes = LikesFor(rating, Random::Range(500, 3000));
      screenShareEndPanel->SetLikesCount(likes);
      Log::Line("rating " + std::to_string(rating) + " and " + std::to_string(likes) +
                " likes for jeans colour " + std::to_string(selectedJeansColor) + " and " +
                std::to_string(selectDinimIDS.size()) + " stickers");
      break;
    }
    // A further press in the last stage repeats the cheer but starts no second walk and draws no
    // new likes.
    case GameStages::addEffects:
      EmojiParticles_Manager::instance->PlayRandomGoodParticles();
      UIManager::instance->ChangeProgressState(3);
      break;
  }
  AudioManagerMain::instance->Play("pop");
}

int LevelManager::CalculateRating() const {
  // Each entry equal to the wished sticker adds 8, so duplicates count again and there is no upper
  // cap. The right colour with ids 2, 4, 2 and a wish of 2 gives 75 + 8 + 8 = 91.
  int rating = rightJeansColor == selectedJeansColor ? 75 : 50;
  for (int id : selectDinimIDS) {
    if (id == rightDenimId) rating += 8;
  }
  return rating;
}

int32_t LevelManager::LikesFor(int rating, int r) {
  // A rating of 75 and r = 1001 give 0.75, then 750.75, then 750. In integer division any rating
  // under 100 would give 0.
  const float quotient = static_cast<float>(rating) / 100.0f;
  return static_cast<int32_t>(quotient * static_cast<float>(r));
}

void LevelManager::OnDoneButtonPressed() {
  Vibration::Vibrate(50);
  if (currentStage == GameStages::chooseSticker) {
    // The cheer is for a sticker that went on: one dropped off the jeans flies back instead.
    selectingShape->DoneButtonPressed();
    // DoneButtonPressed writes lastDropMissed for this drop, so it has to run before this test.
    if (!selectingShape->lastDropMissed)
      EmojiParticles_Manager::instance->PlayRandomGoodParticles();
  }
  AudioManagerMain::instance->Play("pop");
}

void LevelManager::OnFlipButtonPressed() {
  Transform* model = charcterHolder->transform();
  // Multiplying on the right turns the model half round about its own y axis, not the world's.
  const Quat turned = model->Rotation() * glm::angleAxis(glm::pi<float>(), Vec3(0, 1, 0));
  Tweens::Rotate(model, turned, 0.5f);
}

void LevelManager::OnColorButtonPressed(Color value) {
  coloringShape->ChangeColor(value);
}

MaterialPtr LevelManager::GetJeansMat(int index) const {
  const AvatarSkins& skins = Skins();
  // Both bounds are checked before the cast to size_t, which would turn -1 into a huge index.
  if (index < 0 || index >= static_cast<int>(skins.jeansColors.size())) {
    throw ContentError("jeans colour id " + std::to_string(index) + " outside jeansColors");
  }
  return skins.jeansColors[static_cast<size_t>(index)].jeansMAt;
}

Vec3 LevelManager::GetCharcterModelRotation() const {
  return charcterHolder->transform()->EulerAngles();
}

void LevelManager::DisableStage() {
  stageHolder->gameObject()->SetActive(false);
}

void LevelManager::AddToDecalList(SceneObject* value) {
  StartSequence(WaitFrameToAdd(Ref<SceneObject>(value)));
}

Sequence LevelManager::GotoStage() {
  // Counted from the next press: at 0.3 s the model's rotation is reset and the stage appears, at
  // 0.55 s camera and model jump to their stage places and the sound starts, and at 3.05 s the end
  // screen opens.
  co_await Seconds{0.3f};
  charcterHolder->transform()->SetRotation(Quat(1, 0, 0, 0));
  stageHolder->gameObject()->SetActive(true);
  UIManager::instance->PlayWiteExplosion();
  UIManager::instance->ChangeFlipButtonState(false);
  co_await Seconds{0.25f};
  charcterHolder->ActivateObjcts();
  mainCamera->transform()->SetPosition(stageHolder->cameraPos->Position());
  mainCamera->transform()->SetRotation(stageHolder->cameraPos->Rotation());
  charcterHolder->transform()->SetPosition(stageHolder->modelStartPos->Position());
  catWalkSound->Play();
  co_await Seconds{2.5f};
  UIManager::instance->ShowEndScreenShare();
}

Sequence LevelManager::WaitFrameToAdd(Ref<SceneObject> value) {
  co_await NextFrame{};
  co_await NextFrame{};
  auto* skinned = value->GetComponent<SkinnedMeshRenderer>();
  if (!skinned) throw ContentError(value->name + " has no skinned mesh renderer");
  World& world = World::Current();
  SceneObject* holder = world.CreateObject("MeshCollder");
  holder->transform()->SetParent(value->transform(), true);
  holder->transform()->SetPosition(value->transform()->Position());
  holder->AddComponent<MeshCollider>()->sharedMesh = skinned->sharedMesh;
  holder->transform()->localRotation = value->transform()->localRotation;
  // The canvas comes a frame after the collider, and the object joins drawDecals last, so each
  // object added here already has its PaintCanvas.
  co_await NextFrame{};
  Log::Line("adding a paint canvas to " + value->name);
  value->AddComponent<PaintCanvas>();
  drawDecals.push_back(value);
}

}  // namespace denim
