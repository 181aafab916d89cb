// The built-in player of --autoplay N: plays whole levels as a finger would, for demos and
// soak runs. Each level: tap start, a random jeans colour, one to three random stickers
// dragged to random spots on the front of the thighs, each painted until the next button
// shows, the catwalk, then what the end panel offers (the photo, then its next-level control
// when there is one, closing an ad on the way). One line a level on `out`. Its draws come from its
// own generator, seeded from --seed, so the game's own draws are those of a player's run.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/Math.h"
#include "platform/Ref.h"

namespace denim {

class LevelManager;
class SceneObject;
class World;

class AutoPlayer {
 public:
  struct Hooks {
    // Screen pixel (bottom-left origin) of a shown control; nullopt when missing or hidden.
    std::function<std::optional<Vec2>(const std::string&)> locate;
    // Seconds until a shown control takes a press (it ignores one just after it appears); may
    // be empty.
    std::function<std::optional<double>(const std::string&)> pressableIn;
    // Writes a PNG of the frame just rendered (demo pictures); may be empty.
    std::function<bool(const std::string& file)> shot;
    std::string picturesDir;  // empty: no pictures
    std::ostream* out = nullptr;
  };

  AutoPlayer(int levels, uint64_t seed, Hooks hooks);

  // Before every frame: feeds this frame's finger. False once the player has finished.
  bool BeforeFrame(World& world);
  // After every frame: takes the picture asked for this frame.
  void AfterFrame();
  // Why it gave up (a level that did not go on); empty when it finished its levels.
  const std::string& Failure() const { return failure_; }
  int LevelsPlayed() const { return played_; }

 private:
  enum class Phase {
    WaitStart,
    PickColour,
    ToStickers,
    TakeSticker,
    DragSticker,
    FixSticker,
    ToPainting,
    Paint,
    ToCatwalk,
    WaitPanel,
    EndPanel,
    NextLevel,
    WaitReload,
    Done,
  };

  void Go(Phase next, double after);
  void Wait(double seconds);            // the phase acts again after `seconds` and a few frames
  bool Press(const std::string& name);  // false: not shown, or not taking presses yet
  bool Shown(const std::string& name) const;  // a control
  bool PanelShown(const std::string& name) const;
  void Picture(const std::string& name);
  void Finger(Vec2 at);
  void Lift();
  void Step();
  void StepDrag();
  void StepPaint();
  void Report();
  void Fail(const std::string& why);
  std::vector<SceneObject*> Decals() const;
  int Draw(int lo, int hi);  // in [lo, hi)
  float DrawFloat(float lo, float hi);

  int levels_;
  Hooks hooks_;
  std::mt19937_64 rng_;
  World* world_ = nullptr;
  Phase phase_ = Phase::WaitStart;
  double due_ = 0;         // game time the phase acts at
  int64_t dueFrame_ = 0;   // and the frame it acts at, at the earliest
  double phaseStart_ = 0;  // game time the phase began
  bool fingerDown_ = false;
  Vec2 finger_{0, 0};
  int played_ = 0;
  int stickersLeft_ = 0;
  int decalsBefore_ = 0;
  int tries_ = 0;
  // The drag of a sticker preview, screen pixels.
  Vec2 dragFrom_{0, 0}, dragTo_{0, 0};
  double dragStart_ = 0;
  int dragMoves_ = 0;
  // Painting: the target under way and when its strokes began.
  size_t paintTarget_ = 0;
  double paintStart_ = 0;
  float paintFor_ = 0;
  int strokeFrames_ = 0;     // frames the finger has been on the sticker under way
  Ref<LevelManager> level_;  // the level under way; dead once the next level's scene loaded
  int endTries_ = 0;         // looks at the end panel for a way on
  std::string pendingShot_;
  std::set<std::string> pictured_;  // each demo picture once a run
  std::string failure_;
};

}  // namespace denim
