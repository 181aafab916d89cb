// Drives one level: draws the wish, dresses the model, moves the level through its stages on
// the next, done and flip presses, computes the rating and the likes, walks the model down
// the catwalk and hands over to the share panel. Registers the paint targets.
#pragma once

#include <cstdint>
#include <vector>

#include "game/AvatarSkins.h"
#include "game/GameStages.h"
#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Ref.h"

namespace denim {

class Camera;
class AudioSource;
class ScreenShareEndPanel;
class JeansColor_Manager;
class SelectingShape_Manager;
class ColoringShape_Manager;
class CharcterHolder;
class StageHolder;
class StartAreaHolder;

class LevelManager : public Component {
 public:
  static Ref<LevelManager> instance;

  GameStage currentStage = GameStages::colorJeans;
  Ref<Camera> mainCamera;
  Ref<Transform> inGameCamPos;
  Ref<SceneObject> startArea;
  Ref<ScreenShareEndPanel> screenShareEndPanel;
  Ref<JeansColor_Manager> jeansColor;
  Ref<SelectingShape_Manager> selectingShape;
  Ref<ColoringShape_Manager> coloringShape;
  Ref<CharcterHolder> charcterHolder;
  Ref<StageHolder> stageHolder;
  Ref<StartAreaHolder> startAreaHolder;
  AvatarSkinsPtr avatarSkins;
  Ref<AudioSource> catWalkSound;
  std::vector<Ref<SceneObject>> drawDecals;
  int rightJeansColor = 0;
  int selectedJeansColor = 0;
  std::vector<int> selectDinimIDS;
  int rightDenimId = 0;

  void Awake() override;
  void Start() override;

  void StartPlaying();
  void OnSelectShapeButtonPressed(int id);
  void OnNextButtonPressed();
  void OnDoneButtonPressed();
  void OnFlipButtonPressed();
  void OnColorButtonPressed(Color value);
  void SetSelectedDenimID(int value) { rightDenimId = value; }
  MaterialPtr GetJeansMat(int index) const;
  Vec3 GetCharcterModelRotation() const;
  void DisableStage();
  void AddToDecalList(SceneObject* value);

  int CalculateRating() const;
  // The likes for a rating and a draw r in [500, 3000): (rating / 100) * r in 32-bit float,
  // the quotient first, truncated toward zero.
  static int32_t LikesFor(int rating, int r);

 private:
  int avatarIndex_ = 0;  // the model variant drawn for this level

  const AvatarSkins& Skins() const;
  // Sets the stage and reports it to the trace.
  void SetStage(GameStage stage);
  Sequence GotoStage();
  Sequence WaitFrameToAdd(Ref<SceneObject> value);
};

}  // namespace denim
