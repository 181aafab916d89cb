// A text label's cost per frame: changing its text (a trace line written + glyph re-render)
// against leaving it as it is (the draw list only), both with a trace open to a scratch file,
// whose lines are counted after the run: one a change, none for the peer.
#include <benchmark/benchmark.h>

#include <string>

#include "BenchGame.h"
#include "platform/Files.h"
#include "platform/Trace.h"

#include "platform/Camera.h"
#include "platform/Log.h"
#include "platform/RectTransform.h"
#include "platform/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"

using namespace denim;

namespace {
// Times one UI frame of a single label, with its text set to something new or to the same string.
// The constructor builds one draw list up front, so the first build falls outside the timed loops.
struct Scene {
  World world;
  // Takes world, so it must stay declared after it: members are built in this order and destroyed
  // in reverse.
  UiSystem ui{world};
  Text* label = nullptr;
  UiDrawList list;
  Scene() {
    Camera::SetScreenSize(540, 960);
    SceneObject* c = world.CreateObject("Canvas");
    c->AddComponent<Canvas>();
    SceneObject* o = world.CreateObject("CoinsText", c->transform());
    o->AddComponent<RectTransform>()->sizeDelta = {400, 100};
    label = o->AddComponent<Text>();
    label->SetText("1250");
    ui.BuildDrawList(list);
  }
};

// A trace open to a file of its own for as long as it lives.
class ScratchTrace {
 public:
  explicit ScratchTrace(benchmark::State& state) {
    std::string error = "no scratch folder";
    if (folder_.Path().empty()) {
      state.SkipWithError(error.c_str());
      return;
    }
    if (!Trace::Open(Path(), &error)) state.SkipWithError(("no trace: " + error).c_str());
  }
  ~ScratchTrace() { Trace::Close(); }
  ScratchTrace(const ScratchTrace&) = delete;
  ScratchTrace& operator=(const ScratchTrace&) = delete;

  // Closes the trace and counts its `text` events; -1 when it lost lines or cannot be read.
  long CloseAndCountText() {
    if (!Trace::Close()) return -1;
    std::string lines;
    if (!Files::ReadAll(Path(), lines)) return -1;
    long n = 0;
    for (size_t at = lines.find("\"ev\":\"text\""); at != std::string::npos;
         at = lines.find("\"ev\":\"text\"", at + 1)) {
      ++n;
    }
    return n;
  }

 private:
  std::string Path() const { return folder_.Path() + "/trace.jsonl"; }
  bench::ScratchFolder folder_;
};

void BM_TextChanged(benchmark::State& state) {
  Scene s;
  ScratchTrace trace(state);
  int n = 0;
  for (auto _ : state) {
    s.label->SetText(std::to_string(1000 + (n++ % 1000)));
    s.ui.BuildDrawList(s.list);
    benchmark::DoNotOptimize(s.list.vertices.data());
  }
  const long written = trace.CloseAndCountText();
  if (written != static_cast<long>(state.iterations())) {
    return state.SkipWithError(("the trace has " + std::to_string(written) + " text events for " +
                                std::to_string(state.iterations()) + " changes")
                                   .c_str());
  }
  state.SetLabel("peer: BM_TextUnchanged (the draw list only)");
}
BENCHMARK(BM_TextChanged);

void BM_TextUnchanged(benchmark::State& state) {
  Scene s;
  ScratchTrace trace(state);
  for (auto _ : state) {
    s.label->SetText("1250");
    s.ui.BuildDrawList(s.list);
    benchmark::DoNotOptimize(s.list.vertices.data());
  }
  const long written = trace.CloseAndCountText();
  if (written != 0) {
    return state.SkipWithError(
        ("an unchanged text wrote " + std::to_string(written) + " trace events").c_str());
  }
  state.SetLabel("the peer of BM_TextChanged (the same trace open, nothing to write)");
}
BENCHMARK(BM_TextUnchanged);
}  // namespace

BENCHMARK_MAIN();
