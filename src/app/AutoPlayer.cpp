#include "app/AutoPlayer.h"

#include <algorithm>
#include <cmath>

#include "game/CharcterHolder.h"
#include "game/ColoringShape_Manager.h"
#include "game/LevelManager.h"
#include "game/SelectingShape_Manager.h"
#include "platform/Camera.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Prefs.h"
#include "platform/World.h"
#include "platform/render/DecalProjector.h"
#include "platform/render/SkinnedDecalSystem.h"
#include "platform/render/SkinnedMeshRenderer.h"

namespace denim {

namespace {
constexpr int kJeansColours = 6;
constexpr int kStickers = 6;
constexpr int kPaintColours = 8;
// A phase that has not moved on after this much game time means the level is stuck.
constexpr double kStuckAfter = 90;
// Where stickers go, in the model's own space: the fronts of the thighs (she faces -z).
constexpr float kThighX = 0.085f;
constexpr float kThighFrontZ = -0.09f;
constexpr float kLowest = 0.52f, kHighest = 0.86f;
// Seconds of painting a sticker before the next one; strokes after the camera's glide.
constexpr float kGlide = 0.8f;
constexpr float kStrokeRadius = 0.035f;  // world units around the sticker's middle
constexpr float kStrokeTurn = 5.0f;      // radians a second
// The game answers a press a frame or two later (the button goes, the next stage comes): at a
// long --dt a wait of a few tenths of a second is a single frame, so every wait lasts this
// many frames too, and a drag takes at least as many moves.
constexpr int64_t kSettleFrames = 3;
constexpr int kDragMoves = 4;
constexpr int kStrokeFrames = 6;  // a stroke on a sticker lasts at least this many frames

LevelManager* Level() {
  return LevelManager::instance.Get();
}
}  // namespace

AutoPlayer::AutoPlayer(int levels, uint64_t seed, Hooks hooks)
    : levels_(levels), hooks_(std::move(hooks)), rng_(seed * 0x9E3779B97F4A7C15ull + 1) {}

int AutoPlayer::Draw(int lo, int hi) {
  return std::uniform_int_distribution<int>(lo, hi - 1)(rng_);
}

float AutoPlayer::DrawFloat(float lo, float hi) {
  return std::uniform_real_distribution<float>(lo, hi)(rng_);
}

void AutoPlayer::Go(Phase next, double after) {
  phase_ = next;
  phaseStart_ = world_->time;
  Wait(after);
}

void AutoPlayer::Wait(double seconds) {
  due_ = world_->time + seconds;
  dueFrame_ = world_->frameCount + kSettleFrames;
}

bool AutoPlayer::Shown(const std::string& name) const {
  return hooks_.locate && hooks_.locate(name).has_value();
}

bool AutoPlayer::PanelShown(const std::string& name) const {
  const SceneObject* panel = world_ ? world_->Find(name) : nullptr;
  return panel && panel->activeInHierarchy();
}

bool AutoPlayer::Press(const std::string& name) {
  std::optional<Vec2> at = hooks_.locate ? hooks_.locate(name) : std::nullopt;
  if (!at) return false;
  // Like a player, it waits for a control that has just appeared: the phase tries again.
  const std::optional<double> wait = hooks_.pressableIn ? hooks_.pressableIn(name) : std::nullopt;
  if (wait && *wait > 0) return false;
  Input::FingerDown(0, *at);
  Input::FingerUp(0, *at);
  return true;
}

void AutoPlayer::Finger(Vec2 at) {
  if (!fingerDown_) {
    Input::FingerDown(0, at);
    fingerDown_ = true;
  } else {
    Input::FingerMove(0, at);
  }
  finger_ = at;
}

void AutoPlayer::Lift() {
  if (!fingerDown_) return;
  Input::FingerUp(0, finger_);
  fingerDown_ = false;
}

void AutoPlayer::Picture(const std::string& name) {
  if (hooks_.picturesDir.empty() || !hooks_.shot || !pictured_.insert(name).second) return;
  pendingShot_ = hooks_.picturesDir + "/" + name + ".png";
}

void AutoPlayer::AfterFrame() {
  if (pendingShot_.empty()) return;
  hooks_.shot(pendingShot_);
  pendingShot_.clear();
}

void AutoPlayer::Fail(const std::string& why) {
  Lift();
  failure_ = why;
  phase_ = Phase::Done;
}

std::vector<SceneObject*> AutoPlayer::Decals() const {
  std::vector<SceneObject*> out;
  LevelManager* level = Level();
  if (!level || !level->selectingShape || !level->selectingShape->jeansDecalSystem) return out;
  Transform* system = level->selectingShape->jeansDecalSystem->transform();
  for (int i = 0; i < system->ChildCount(); ++i) out.push_back(system->GetChild(i)->gameObject());
  return out;
}

bool AutoPlayer::BeforeFrame(World& world) {
  world_ = &world;
  if (phase_ == Phase::Done) return !pendingShot_.empty();
  if (phase_ != Phase::WaitReload && world.time - phaseStart_ > kStuckAfter) {
    Fail("autoplay: level " + std::to_string(played_ + 1) + " did not go on; stopping");
    return false;
  }
  if (world.frameCount < dueFrame_) return true;
  if (phase_ == Phase::DragSticker) {
    StepDrag();
  } else if (phase_ == Phase::Paint) {
    StepPaint();
  } else if (world.time + 1e-9 >= due_) {
    Step();
  }
  // A picture asked for on the way out still needs its frame.
  return phase_ != Phase::Done || !pendingShot_.empty();
}

void AutoPlayer::Step() {
  LevelManager* level = Level();
  switch (phase_) {
    case Phase::WaitStart:
      if (!level || !Press("StartButton")) return;
      level_ = Ref<LevelManager>(level);
      Picture("1-start");
      Go(Phase::PickColour, 1.0);
      return;
    case Phase::PickColour:
      if (!Press("JeansColor" + std::to_string(Draw(0, kJeansColours)))) return;
      Picture("2-jeans-colour");
      Go(Phase::ToStickers, 0.8);
      return;
    case Phase::ToStickers:
      if (!Press("NextButton")) return;
      stickersLeft_ = Draw(1, 4);
      tries_ = 0;
      Go(Phase::TakeSticker, 0.6);
      return;
    case Phase::TakeSticker: {
      if (!Press("Sticker" + std::to_string(Draw(0, kStickers)))) return;
      decalsBefore_ = static_cast<int>(Decals().size());
      Go(Phase::DragSticker, 0.3);
      dragStart_ = due_;
      return;
    }
    case Phase::FixSticker:
      if (!Press("DoneButton")) return;
      Go(Phase::ToPainting, 0.5);
      return;
    case Phase::ToPainting: {
      const int made = static_cast<int>(Decals().size());
      // A preview that found no cloth makes no decal: take another, so there is paint work.
      if (made == decalsBefore_ && ++tries_ < 6) {
        Go(Phase::TakeSticker, 0.1);
        return;
      }
      if (--stickersLeft_ > 0 && made > 0) {
        Go(Phase::TakeSticker, 0.2);
        return;
      }
      if (made == 0) {
        Fail("autoplay: no sticker took on the jeans; stopping");
        return;
      }
      Picture("3-stickers");
      if (!Press("NextButton")) return;
      paintTarget_ = 0;
      strokeFrames_ = 0;
      paintFor_ = 5.6f / static_cast<float>(made) + kGlide;
      Go(Phase::Paint, 1.0);
      paintStart_ = due_;
      return;
    }
    case Phase::ToCatwalk:
      if (!Press("NextButton")) return;
      Report();
      Go(Phase::WaitPanel, 1.5);
      return;
    case Phase::WaitPanel:
      if (world_->time - phaseStart_ < 1.6) {
        Picture("5-catwalk");
        Wait(0.2);
        return;
      }
      if (!PanelShown("ShareEndPanel")) return;
      Go(Phase::EndPanel, 4.0);  // the likes count up
      return;
    case Phase::EndPanel:
      Picture("6-end");
      ++played_;
      if (played_ >= levels_) {
        phase_ = Phase::Done;
        return;
      }
      endTries_ = 0;
      Go(Phase::NextLevel, 0);
      return;
    case Phase::NextLevel:
      // Whatever the end panels offer: the next level, else the photo first.
      if (Press("NextLevelButton") || Press("WinNextLevelButton")) {
        Go(Phase::WaitReload, 0.5);
        return;
      }
      if (++endTries_ <= 8) {
        Press("PhotoButton");
        Wait(1.0);
        return;
      }
      if (hooks_.out) {
        *hooks_.out << "autoplay: played " << played_
                    << " level; the end panel cannot go on to the next level yet\n";
      }
      phase_ = Phase::Done;
      return;
    case Phase::WaitReload:
      // An ad on the way is closed once it lets go; the next level is a new LevelManager.
      if (Press("AdCloseButton")) {
        Wait(0.5);
        return;
      }
      if (level && !level_) {
        Go(Phase::WaitStart, 0.8);
        return;
      }
      if (world_->time - phaseStart_ > kStuckAfter) Fail("autoplay: the next level never came");
      Wait(0.2);
      return;
    case Phase::DragSticker:
    case Phase::Paint:
    case Phase::Done:
      return;
  }
}

// From the preview to a random spot on the front of a thigh, over half a second.
void AutoPlayer::StepDrag() {
  LevelManager* level = Level();
  Camera* camera = Camera::main.Get();
  if (!level || !camera || world_->time + 1e-9 < dragStart_) return;
  if (!fingerDown_) {
    DecalProjector* preview = level->selectingShape->previewProjector.Get();
    if (!preview) return;
    const float side = Draw(0, 2) == 0 ? -1.0f : 1.0f;
    const Vec3 spot(side * kThighX, DrawFloat(kLowest, kHighest), kThighFrontZ);
    const Vec3 world = level->charcterHolder->transform()->TransformPoint(spot);
    dragFrom_ = Vec2(camera->WorldToScreenPoint(
        level->selectingShape->previewProjector->transform()->Position()));
    dragTo_ = Vec2(camera->WorldToScreenPoint(world));
    Finger(dragFrom_ + Vec2(1, 0));
    dragMoves_ = 0;
    return;
  }
  // Over half a second, and over a few moves however long a frame is.
  const double byTime = (world_->time - dragStart_) / 0.5;
  const double byMoves = static_cast<double>(++dragMoves_) / kDragMoves;
  const float f = static_cast<float>(std::min({1.0, byTime, byMoves}));
  Finger(Blend(dragFrom_, dragTo_, f));
  if (f < 1) return;
  Lift();
  Go(Phase::FixSticker, 0.4);
}

// Each sticker in turn: the finger on it, still while the camera glides close, then circles
// over it; the next sticker after its share of the time; on until the next button shows.
void AutoPlayer::StepPaint() {
  LevelManager* level = Level();
  Camera* camera = Camera::main.Get();
  if (!level || !camera || world_->time + 1e-9 < paintStart_) return;
  if (!fingerDown_ && paintTarget_ == 0 && Shown("NextButton")) {
    Go(Phase::ToCatwalk, 0.4);
    return;
  }
  const std::vector<SceneObject*> decals = Decals();
  if (decals.empty()) return;
  const double t = world_->time - paintStart_;
  if (t >= paintFor_ && strokeFrames_ >= kStrokeFrames) {
    Lift();
    strokeFrames_ = 0;
    paintTarget_ = (paintTarget_ + 1) % decals.size();
    paintStart_ = world_->time + 0.6;  // the camera glides back meanwhile
    if (paintTarget_ == 0 && !Shown("NextButton")) paintFor_ = 2.0f;  // more until it shows
    if (Draw(0, 2) == 0) Press("PaintColor" + std::to_string(Draw(0, kPaintColours)));
    return;
  }
  auto* r = decals[paintTarget_ % decals.size()]->GetComponent<SkinnedMeshRenderer>();
  if (!r) return;
  const Vec3 middle = r->WorldBounds().Center();
  const float reach = t < kGlide ? 0.0f : kStrokeRadius;
  const float a = static_cast<float>(t) * kStrokeTurn;
  const Vec3 brushAt(middle.x + reach * std::cos(a), middle.y + reach * std::sin(a),
                     level->coloringShape->brushHolder->Position().z);
  Vec2 at = Vec2(camera->WorldToScreenPoint(brushAt));
  if (!fingerDown_) at += Vec2(1, 0);  // so the first frame after the down is a move
  Finger(at);
  ++strokeFrames_;
  if (t > paintFor_ * 0.6 && paintTarget_ + 1 == decals.size()) Picture("4-painting");
}

void AutoPlayer::Report() {
  LevelManager* level = Level();
  if (!level || !hooks_.out) return;
  std::string stickers;
  for (int id : level->selectDinimIDS)
    stickers += (stickers.empty() ? "" : " ") + std::to_string(id);
  *hooks_.out << "level " << Prefs::GetInt("levelSaveId", 1) << ": wish jeans "
              << level->rightJeansColor << " sticker " << level->rightDenimId << "; chose jeans "
              << level->selectedJeansColor << " stickers " << stickers << "; rating "
              << level->CalculateRating() << "; coins " << Prefs::GetInt("coinSaveId", 0) << "\n";
  hooks_.out->flush();
}

}  // namespace denim
