// The game scene for the benchmarks, played as a finger would: a tap lands on the centre of a
// shown control, a sticker is dragged onto the jeans, fixed and painted for real. Every step
// checks that it got where it meant to and keeps the first thing that did not, so a benchmark
// that cannot reach what it claims to measure fails (Failed) instead of timing something else.
// Each process gets a data and pictures folder of its own, so the progress and tutorial flags
// an earlier run saved change nothing; the asset cache is shared, so a run does not make the
// art again.
#pragma once

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>

#include "BenchScene.h"
#include "app/EngineSession.h"
#include "content/Scenes.h"
#include "game/CharcterHolder.h"
#include "game/ColoringShape_Manager.h"
#include "game/GameStages.h"
#include "game/LevelManager.h"
#include "game/SelectingShape_Manager.h"
#include "platform/Files.h"
#include "platform/Input.h"
#include "platform/Prefs.h"
#include "platform/render/DecalProjector.h"
#include "platform/render/PaintCanvas.h"
#include "platform/render/Png.h"
#include "platform/render/SkinnedDecalSystem.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "services/ScreenShareEndPanel.h"

namespace denim::bench {

// A fresh folder under $TMPDIR (else /tmp), removed with everything in it when it goes.
class ScratchFolder {
 public:
  ScratchFolder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp == '/' ? tmp : "/tmp") + "/denim-bench-XXXXXX";
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// The asset cache every benchmark shares: the art is the same for every run of one build.
inline std::string SharedCacheDir() {
  const char* tmp = std::getenv("TMPDIR");
  return std::string(tmp && *tmp == '/' ? tmp : "/tmp") + "/denim-bench-cache";
}

class GameWorld {
  // First, so it outlives the world, whose end may still save the store.
  ScratchFolder folder_;

 public:
  static constexpr double kDt = 1.0 / 60;

  // `ctx` null: no drawing (logic-only benchmarks). `scene` as RegisterScenes numbers them.
  explicit GameWorld(Context* ctx, int scene = 0) : ctx_(ctx) {
    if (folder_.Path().empty()) {
      Fail("no scratch folder");
      return;
    }
    Files::SetRoots(folder_.Path() + "/data", SharedCacheDir(), folder_.Path() + "/pictures");
    Prefs::Open(Files::DataDir() + "/prefs.txt");
    session.Attach(world, ctx ? ctx->renderer.get() : nullptr);
    RegisterScenes();
    world.LoadSceneNow(scene);
    Step();
  }

  // One frame; with drawing, it waits for the GPU so no frames pile up in the driver.
  void Step() {
    world.Step(kDt);
    if (ctx_) ctx_->Sync();
  }
  void Run(double seconds) {
    for (double t = 0; t < seconds; t += kDt) Step();
  }
  // Steps until `done` holds, for `seconds` at most; false (and failed, saying `what`) if it
  // never did.
  bool RunUntil(const std::function<bool()>& done, double seconds, const std::string& what) {
    for (double t = 0; t < seconds; t += kDt) {
      if (done()) return true;
      Step();
    }
    if (done()) return true;
    return Fail(what + " within " + std::to_string(seconds) + " s");
  }

  // A tap on the centre of control `name`, down in one frame and up in the next, as the
  // script's `press` does. Fails when the control is missing, hidden or faded out.
  bool Press(const std::string& name) {
    if (Failed()) return false;
    WaitPressable(name);
    const std::optional<Vec2> at = session.LocateControl(name);
    if (!at) {
      return Fail("control " + name + (world.Find(name, true) ? " is hidden" : " is missing"));
    }
    Input::FingerDown(0, *at);
    Input::FingerUp(0, *at);  // the input layer carries the lift to the next frame
    Step();
    Step();
    return true;
  }
  // Press's tap without its frames: the down and the lift go in now and land in the next two
  // frames, which the caller steps (and times) itself. Fails as Press does.
  bool Touch(const std::string& name) {
    if (Failed()) return false;
    WaitPressable(name);
    const std::optional<Vec2> at = session.LocateControl(name);
    if (!at) {
      return Fail("control " + name + (world.Find(name, true) ? " is hidden" : " is missing"));
    }
    Input::FingerDown(0, *at);
    Input::FingerUp(0, *at);
    return true;
  }
  // A control ignores presses for a moment after it appears; the finger waits as a player's.
  void WaitPressable(const std::string& name) {
    for (int i = 0; i < 120; ++i) {
      const std::optional<double> wait = session.SecondsUntilPressable(name);
      if (!wait || *wait <= 0) return;
      Step();
    }
  }
  bool Shown(const std::string& name) const { return session.LocateControl(name).has_value(); }
  bool PanelShown(const std::string& name) const {
    const SceneObject* o = world.Find(name);
    return o && o->activeInHierarchy();
  }

  LevelManager* Level() const { return LevelManager::instance.Get(); }
  bool AtStage(GameStage stage) const { return Level() && Level()->currentStage == stage; }
  bool RequireStage(GameStage stage, const std::string& after) {
    if (Failed() || AtStage(stage)) return !Failed();
    return Fail("not at stage " + std::to_string(stage) + " after " + after);
  }

  // Next, once it shows (it waits for a colour, a sticker or the paint).
  bool PressNext() {
    if (!RunUntil([&] { return Shown("NextButton"); }, 3, "no next button")) return false;
    return Press("NextButton");
  }

  // The start tap, then the jeans colour stage.
  bool ToColourStage() {
    if (!RunUntil([&] { return Shown("StartButton"); }, 2, "no start control")) return false;
    if (!Press("StartButton")) return false;
    Run(1.5);  // the white burst, the camera to the design place, the choosers in
    return RequireStage(GameStages::colorJeans, "the start") && Press("JeansColor1");
  }
  // Next, then one sticker dragged from its preview onto the front of the left thigh and fixed.
  bool ToStickerStage() {
    if (!ToColourStage() || !PressNext() || !RequireStage(GameStages::chooseSticker, "next"))
      return false;
    return PlaceSticker(0);
  }
  bool PlaceSticker(int id) {
    SelectingShape_Manager* stickers = Level() ? Level()->selectingShape.Get() : nullptr;
    if (!stickers || !stickers->jeansDecalSystem) return Fail("no sticker stage");
    const int before = stickers->jeansDecalSystem->DecalCount();
    if (!Press("Sticker" + std::to_string(id))) return false;
    Run(0.3);
    if (!stickers->previewProjector) return Fail("no sticker preview");
    const Vec2 from = ScreenOf(stickers->previewProjector->transform()->Position());
    const Vec2 to = ScreenOf(Level()->charcterHolder->transform()->TransformPoint(ThighFront()));
    Drag(from + Vec2(1, 0), to, 0.5);
    Run(0.4);
    if (!Press("DoneButton")) return false;
    Run(0.5);
    if (stickers->jeansDecalSystem->DecalCount() == before) return Fail("the sticker took no hold");
    return true;
  }
  // Next from the stickers: the brush, the field of view widened.
  bool ToPaintingStage() {
    if (!ToStickerStage() || !PressNext()) return false;
    Run(1);
    return RequireStage(GameStages::paintImge, "next");
  }
  // The finger on the newest sticker, still while the camera glides close, then circling over
  // it for `seconds`; fails unless the sticker's paint changed.
  bool Paint(double seconds) {
    SceneObject* decal = NewestDecal();
    PaintCanvas* canvas = decal ? decal->GetComponent<PaintCanvas>() : nullptr;
    if (!canvas || !canvas->PaintTexture()) return Fail("no paint target");
    const uint64_t before = Hash(*canvas->PaintTexture());
    Input::FingerDown(0, PaintFinger(*decal, 0));
    Step();
    for (double t = 0; t < seconds; t += kDt) {
      Input::FingerMove(0, PaintFinger(*decal, t));
      Step();
    }
    Input::FingerUp(0, PaintFinger(*decal, seconds));
    Step();
    if (Hash(*canvas->PaintTexture()) == before) return Fail("no dab landed on the sticker");
    return true;
  }
  // A stroke held over the newest sticker for frames a benchmark times: the finger down (still
  // while the camera glides close), then StrokeFrame once a frame, each the finger moved on
  // along Paint's circle, `t` seconds into the stroke; true when that frame stamped a dab (the
  // brush over a sticker, past its wait). EndStroke lifts it.
  bool BeginStroke() {
    if (Failed()) return false;
    SceneObject* decal = NewestDecal();
    if (!decal || !decal->GetComponent<PaintCanvas>()) return Fail("no paint target");
    Input::FingerDown(0, PaintFinger(*decal, 0));
    Step();
    return true;
  }
  bool StrokeFrame(double t) {
    SceneObject* decal = NewestDecal();
    ColoringShape_Manager* brush = Level() ? Level()->coloringShape.Get() : nullptr;
    if (!decal || !brush) return false;
    Input::FingerMove(0, PaintFinger(*decal, t));
    const float before = brush->currentTime;  // it grows on frames whose ray found a sticker
    const bool could = brush->canPaint;       // a new target makes it wait again
    Step();
    return could && brush->canPaint && brush->currentTime > before;
  }
  void EndStroke(double t) {
    if (SceneObject* decal = NewestDecal()) Input::FingerUp(0, PaintFinger(*decal, t));
    Step();
  }
  // The newest sticker's paint, and a hash of its pixels to tell whether dabs changed it.
  const Texture* NewestPaint() const {
    SceneObject* decal = NewestDecal();
    PaintCanvas* canvas = decal ? decal->GetComponent<PaintCanvas>() : nullptr;
    return canvas ? canvas->PaintTexture() : nullptr;
  }
  static uint64_t PixelHash(const Texture& t) { return Hash(t); }

  // Painted until the next button shows, then on to the catwalk.
  bool ToCatwalk() {
    if (!ToPaintingStage() || !Paint(Level()->coloringShape->stepTime + 1)) return false;
    if (!RunUntil([&] { return Shown("NextButton"); }, 2, "no next button after painting"))
      return false;
    if (!Press("NextButton")) return false;
    return RequireStage(GameStages::addEffects, "next after painting");
  }
  // The catwalk walked; the share panel shows, before the photo.
  bool ToSharePanel() {
    if (!ToCatwalk()) return false;
    return RunUntil([&] { return Shown("PhotoButton"); }, 6, "no share panel after the catwalk");
  }
  // The photo taken: its file is written and the likes count up.
  bool TakePhoto() {
    if (!ToSharePanel() || !Press("PhotoButton")) return false;
    return RunUntil([&] { return PhotoWritten(); }, 2, "no photo written");
  }
  bool PhotoWritten() const {
    std::error_code ignored;
    return std::filesystem::exists(Files::CacheDir() + "/shared img.png", ignored) &&
           std::filesystem::last_write_time(Files::CacheDir() + "/shared img.png", ignored) >=
               started_;
  }

  // The photo as the share panel wrote it ("shared img.png", decoded), or null before one: the
  // panel lets go of its own copy once the file is written.
  TexturePtr WrittenPhoto() const {
    if (!PhotoWritten()) return nullptr;
    std::ifstream in(Files::CacheDir() + "/shared img.png", std::ios::binary);
    const std::string png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return DecodePng(png);
  }

  // The photo the share panel took (its pixels as read from the frame), or null before one and
  // once its file is written.
  TexturePtr Photo() const {
    return ScreenShareEndPanel::ins ? ScreenShareEndPanel::ins->t : nullptr;
  }

  SceneObject* NewestDecal() const {
    SelectingShape_Manager* stickers = Level() ? Level()->selectingShape.Get() : nullptr;
    if (!stickers || !stickers->jeansDecalSystem) return nullptr;
    Transform* system = stickers->jeansDecalSystem->transform();
    if (system->ChildCount() == 0) return nullptr;
    return system->GetChild(system->ChildCount() - 1)->gameObject();
  }

  // The first thing that went wrong; the benchmark fails with it.
  bool Fail(const std::string& why) {
    if (error_.empty()) error_ = why;
    return false;
  }
  bool Failed() const { return !error_.empty(); }
  const std::string& Error() const { return error_; }
  // Ends the benchmark as failed when anything went wrong; true when it did.
  bool FailedIn(benchmark::State& state) const {
    if (!Failed()) return false;
    state.SkipWithError(error_.c_str());
    return true;
  }

  World world;
  EngineSession session;

 private:
  // The front of the left thigh, in the model's own space, where the built-in player drags.
  static Vec3 ThighFront() { return {-0.085f, 0.7f, -0.09f}; }

  static Vec2 ScreenOf(Vec3 point) { return Vec2(Camera::main->WorldToScreenPoint(point)); }
  void Drag(Vec2 from, Vec2 to, double seconds) {
    Input::FingerDown(0, from);
    Step();
    for (double t = kDt; t < seconds; t += kDt) {
      Input::FingerMove(0, from + (to - from) * static_cast<float>(t / seconds));
      Step();
    }
    Input::FingerMove(0, to);
    Step();
    Input::FingerUp(0, to);
    Step();
  }
  Vec2 PaintFinger(SceneObject& decal, double t) const {
    const Vec3 middle = decal.GetComponent<SkinnedMeshRenderer>()->WorldBounds().Center();
    const float z = Level()->coloringShape->brushHolder->Position().z;
    const float reach = t < 1 ? 0.0f : 0.03f;  // still while the camera glides close
    const float a = static_cast<float>(t) * 5;
    return ScreenOf({middle.x + reach * std::cos(a), middle.y + reach * std::sin(a), z});
  }
  static uint64_t Hash(const Texture& t) {
    uint64_t h = 1469598103934665603ull;
    for (uint8_t b : t.Pixels()) h = (h ^ b) * 1099511628211ull;
    return h;
  }

  Context* ctx_;
  std::string error_;
  std::filesystem::file_time_type started_ = std::filesystem::file_time_type::clock::now();
};

}  // namespace denim::bench
