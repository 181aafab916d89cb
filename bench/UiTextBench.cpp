// A text label's cost per frame: changing its text (trace + glyph re-render) against leaving
// it as it is (the draw list only).
#include <benchmark/benchmark.h>

#include <string>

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

void BM_TextChanged(benchmark::State& state) {
  Scene s;
  int n = 0;
  for (auto _ : state) {
    // Runs from 1000 to 1999 and round again, so the text differs each frame yet keeps four
    // digits, like 1250.
    s.label->SetText(std::to_string(1000 + (n++ % 1000)));
    s.ui.BuildDrawList(s.list);
    benchmark::DoNotOptimize(s.list.vertices.data());
  }
}
BENCHMARK(BM_TextChanged);

void BM_TextUnchanged(benchmark::State& state) {
  Scene s;
  for (auto _ : state) {
    s.label->SetText("1250");
    s.ui.BuildDrawList(s.list);
    benchmark::DoNotOptimize(s.list.vertices.data());
  }
}
BENCHMARK(BM_TextUnchanged);
}  // namespace

BENCHMARK_MAIN();
