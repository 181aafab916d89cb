// One frame's instructions, for bench/frame_instructions: plays the game to one stage as a
// finger would (or builds the empty clear-and-present frame), draws warm-up frames of it so
// that the rasteriser's shaders are compiled and every lazy asset is loaded, then counts the
// next frames under callgrind and reports how many it counted.
//
// A frame here is what the frame benchmarks time: World::Step at a fixed dt (the game's logic,
// the UI and the renderer's draw calls) and the one-pixel read-back that waits for the GPU.
// With LP_NUM_THREADS=0 the software rasteriser bins and shades the whole frame inside that
// read-back on this thread, so the main thread's instructions are the frame's whole cost. The
// scene's warm-up threads have joined before the first frame and no photo is encoded in these
// stages; the script still counts every thread and fails when another one did work in the
// counted frames.
//
//   bench_FrameInstructions STAGE [FRAMES] [WARMUP]
//   STAGE: empty, colour, sticker, painting, catwalk or share
//
// Outside valgrind it plays the same frames uncounted (a quick check of the route). Exit 0 when
// the stage was reached and its frames drawn, 1 when it was not, 2 for bad arguments.
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "BenchGame.h"
#include "platform/Log.h"
#include "platform/Random.h"

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define DENIM_HAS_CALLGRIND 1
#else
#define DENIM_HAS_CALLGRIND 0
#endif

using namespace denim;

namespace {

constexpr int kWidth = 1080;
constexpr int kHeight = 1920;

// Instrumentation starts and stops around the counted frames only: the route before them runs
// uninstrumented (fast), and nothing after them counts.
void StartCounting() {
#if DENIM_HAS_CALLGRIND
  CALLGRIND_START_INSTRUMENTATION;
#endif
}
void StopCounting() {
#if DENIM_HAS_CALLGRIND
  CALLGRIND_STOP_INSTRUMENTATION;
#endif
}
bool UnderValgrind() {
#if DENIM_HAS_CALLGRIND
  return RUNNING_ON_VALGRIND != 0;
#else
  return false;
#endif
}

int Fail(const std::string& stage, const std::string& why) {
  std::fprintf(stderr, "frame_instructions: %s: %s\n", stage.c_str(), why.c_str());
  return 1;
}

// Warm-up frames, then `frames` counted ones; `frame` draws one and says whether it was the
// frame it claims to be (a painting frame that stamped no dab is not one).
template <class F>
bool CountFrames(int warmup, int frames, F&& frame) {
  for (int i = 0; i < warmup; ++i) {
    if (!frame()) return false;
  }
  StartCounting();
  bool ok = true;
  for (int i = 0; i < frames; ++i) ok = frame() && ok;
  StopCounting();
  return ok;
}

int EmptyFrames(bench::Context& ctx, int warmup, int frames) {
  World world;
  ctx.renderer->Attach(world);
  world.CreateObject("Camera")->AddComponent<Camera>();
  CountFrames(warmup, frames, [&] {
    world.Step(bench::GameWorld::kDt);
    ctx.Sync();
    return true;
  });
  return 0;
}

// Plays to `stage`; false (the world failed, saying why) when it was not reached.
// `stroke`: how far into its stroke the painting stage got.
bool PlayTo(bench::GameWorld& g, const std::string& stage, double& stroke) {
  if (stage == "colour") return g.ToColourStage();
  if (stage == "sticker") return g.ToStickerStage();
  if (stage == "painting") {
    // Stroked on until the brush stamps dabs: past the finger's first move and the wait.
    if (!g.ToPaintingStage() || !g.BeginStroke()) return false;
    int dabs = 0;
    for (stroke = 0; stroke < 4 && dabs < 10; stroke += bench::GameWorld::kDt) {
      dabs = g.StrokeFrame(stroke) ? dabs + 1 : 0;
    }
    return dabs >= 10 || g.Fail("the brush stamped no dabs within 4 s of stroke");
  }
  if (stage == "catwalk") {
    if (!g.ToCatwalk()) return false;
    g.Run(0.35);  // the walk has begun
    return g.RequireStage(GameStages::addEffects, "the catwalk's start");
  }
  if (stage == "share") return g.ToSharePanel();
  return false;
}

// What must still hold after the counted frames, so that they were frames of `stage`.
bool StillAt(bench::GameWorld& g, const std::string& stage) {
  if (stage == "colour") return g.RequireStage(GameStages::colorJeans, "the counted frames");
  if (stage == "sticker") return g.RequireStage(GameStages::chooseSticker, "the counted frames");
  if (stage == "painting") return g.RequireStage(GameStages::paintImge, "the counted frames");
  if (stage == "catwalk") {
    if (g.Shown("PhotoButton")) return g.Fail("the share panel showed in the counted frames");
    return g.RequireStage(GameStages::addEffects, "the counted frames");
  }
  if (stage == "share") {
    return g.Shown("PhotoButton") || g.Fail("the share panel went in the counted frames");
  }
  return false;
}

int GameFrames(bench::Context& ctx, const std::string& stage, int warmup, int frames) {
  bench::GameWorld g(&ctx);
  // The route is played undrawn (the renderer's hook set aside): drawing feeds nothing back
  // into the game, and under valgrind a drawn route would take most of the run.
  std::vector<std::function<void()>> render;
  std::swap(render, g.world.hooks.render);
  double t = 0;
  const bool reached = PlayTo(g, stage, t);
  std::swap(render, g.world.hooks.render);
  if (!reached) return Fail(stage, g.Error());
  const bool ok = CountFrames(warmup, frames, [&] {
    if (stage != "painting") {
      g.Step();
      return true;
    }
    t += bench::GameWorld::kDt;
    return g.StrokeFrame(t);
  });
  if (!ok) return Fail(stage, "a painting frame stamped no dab");
  if (!StillAt(g, stage)) return Fail(stage, g.Error());
  std::printf("stage %s frames %d warmup %d\n", stage.c_str(), frames, warmup);
  return 0;
}

bool IsStage(const std::string& s) {
  return s == "empty" || s == "colour" || s == "sticker" || s == "painting" || s == "catwalk" ||
         s == "share";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || !IsStage(argv[1])) {
    std::fprintf(stderr,
                 "usage: %s empty|colour|sticker|painting|catwalk|share [FRAMES] [WARMUP]\n",
                 argv[0]);
    return 2;
  }
  const std::string stage = argv[1];
  const int frames = argc > 2 ? std::atoi(argv[2]) : 1;
  const int warmup = argc > 3 ? std::atoi(argv[3]) : 30;
  if (frames < 1 || warmup < 0) {
    Fail(stage, "FRAMES must be 1 or more, WARMUP 0 or more");
    return 2;
  }
  if (!DENIM_HAS_CALLGRIND && std::getenv("DENIM_REQUIRE_CALLGRIND")) {
    return Fail(stage, "built without valgrind's callgrind.h: nothing can be counted");
  }
  if (std::getenv("DENIM_REQUIRE_CALLGRIND") && !UnderValgrind()) {
    return Fail(stage, "not running under valgrind");
  }
  Log::SetQuiet(true);
  Random::InitState(1);
  bench::Context ctx(kWidth, kHeight);
  if (!ctx.ok) return Fail(stage, "no GL ES context");
  if (stage == "empty") {
    const int status = EmptyFrames(ctx, warmup, frames);
    std::printf("stage empty frames %d warmup %d\n", frames, warmup);
    return status;
  }
  return GameFrames(ctx, stage, warmup, frames);
}
