// The engine core against bare peers in the same run (each names its peer in its label): Update
// dispatch; sequence resumes, sequences started and ended every frame and waits for seconds,
// each with its heap allocations per frame counted at malloc; scene reloads, synthetic and the
// game's own (in a fresh data folder, bench::GameWorld), with and without a renderer, and a
// reload of inactive panels at growing sizes. A reload benchmark fails unless every timed
// reload loaded its scene.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cerrno>
#include <coroutine>
#include <cstdlib>
#include <new>
#include <vector>

#include "BenchGame.h"
#include "BenchScene.h"
#include "platform/Log.h"
#include "platform/World.h"

namespace {
std::atomic<long> gAllocations{0};
}  // namespace

// Every allocation of the process passes here, whatever asked for it: operator new, the
// frame pool's chunks, the C library's own callers. The sanitizer brings its own malloc.
#if !defined(__SANITIZE_ADDRESS__)
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);

void* malloc(size_t n) noexcept {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_malloc(n);
}
void* calloc(size_t n, size_t size) noexcept {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_calloc(n, size);
}
void* realloc(void* p, size_t n) noexcept {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_realloc(p, n);
}
void* memalign(size_t align, size_t n) noexcept {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_memalign(align, n);
}
void* aligned_alloc(size_t align, size_t n) noexcept {
  return memalign(align, n);
}
int posix_memalign(void** out, size_t align, size_t n) noexcept {
  void* p = memalign(align, n);
  if (!p) return ENOMEM;
  *out = p;
  return 0;
}
void free(void* p) noexcept {
  __libc_free(p);
}
}
#endif

namespace denim {
namespace {

constexpr double kDt = 1.0 / 60;

// Counts the loads of scene `index`, so that a reload that did not happen cannot be timed.
std::shared_ptr<int> CountLoads(World& world, int index) {
  auto loads = std::make_shared<int>(0);
  world.hooks.sceneLoaded.push_back([loads, index](int i) { *loads += i == index ? 1 : 0; });
  return loads;
}
// True when every iteration loaded the scene once; else fails the benchmark.
bool EveryReloadLoaded(benchmark::State& state, int loads) {
  if (loads == static_cast<int>(state.iterations())) return true;
  state.SkipWithError(("the scene loaded " + std::to_string(loads) + " times in " +
                       std::to_string(state.iterations()) + " reloads")
                          .c_str());
  return false;
}

// Runs `frame` once per iteration and reports the allocations it made per frame.
template <class F>
void CountAllocations(benchmark::State& state, F&& frame) {
  long allocs = 0;
  for (auto _ : state) {
    const long before = gAllocations.load(std::memory_order_relaxed);
    frame();
    allocs += gAllocations.load(std::memory_order_relaxed) - before;
  }
  state.counters["allocs/frame"] =
      benchmark::Counter(static_cast<double>(allocs) / static_cast<double>(state.iterations()));
}

class Counter : public Component {
 public:
  int n = 0;
  void Update() override { ++n; }
};

void BM_UpdateDispatch(benchmark::State& state) {
  World world;
  for (int i = 0; i < 10000; ++i) world.CreateObject("c")->AddComponent<Counter>();
  world.Step(kDt);
  for (auto _ : state) world.Step(kDt);
  state.SetLabel("peer: BM_PlainVirtualLoop");
}
BENCHMARK(BM_UpdateDispatch)->Unit(benchmark::kMicrosecond);

// The peer: the same components, called through a plain loop of virtual calls.
void BM_PlainVirtualLoop(benchmark::State& state) {
  World world;
  std::vector<Component*> comps;
  for (int i = 0; i < 10000; ++i) comps.push_back(world.CreateObject("c")->AddComponent<Counter>());
  for (auto _ : state) {
    for (Component* c : comps) c->Update();
    benchmark::ClobberMemory();
  }
  state.SetLabel("the peer of BM_UpdateDispatch");
}
BENCHMARK(BM_PlainVirtualLoop)->Unit(benchmark::kMicrosecond);

// --- sequences

class Waiter : public Component {
 public:
  int frames = 0;
  void Start() override { StartSequence(Loop()); }
  Sequence Loop() {
    while (true) {
      co_await NextFrame{};
      ++frames;
    }
  }
};

void BM_SequenceResumes(benchmark::State& state) {
  World world;
  for (int i = 0; i < 10000; ++i) world.CreateObject("w")->AddComponent<Waiter>();
  for (int i = 0; i < 3; ++i) world.Step(kDt);  // warm: lists at their size
  CountAllocations(state, [&] { world.Step(kDt); });
  state.SetLabel("peer: BM_BareCoroutineResumes");
}
BENCHMARK(BM_SequenceResumes)->Unit(benchmark::kMicrosecond);

// A sequence a frame: started in Update, ended in the next frame's resume pass, as a
// button's short flash or a one-frame delay is.
class Flasher : public Component {
 public:
  int ends = 0;
  void Update() override { StartSequence(Flash()); }
  Sequence Flash() {
    co_await NextFrame{};
    ++ends;
  }
};

void BM_SequenceStartAndEndEachFrame(benchmark::State& state) {
  World world;
  for (int i = 0; i < 10000; ++i) world.CreateObject("f")->AddComponent<Flasher>();
  for (int i = 0; i < 3; ++i) world.Step(kDt);
  CountAllocations(state, [&] { world.Step(kDt); });
  state.SetLabel("peer: BM_BareCoroutineStartAndEnd");
}
BENCHMARK(BM_SequenceStartAndEndEachFrame)->Unit(benchmark::kMicrosecond);

// Waits of 3 to 12 frames, staggered, so each frame some are due and most are not.
class Sleeper : public Component {
 public:
  float wait = 0.05f;
  int wakes = 0;
  void Start() override { StartSequence(Loop()); }
  Sequence Loop() {
    while (true) {
      co_await Seconds{wait};
      ++wakes;
    }
  }
};

void BM_SequenceSecondsWaits(benchmark::State& state) {
  World world;
  for (int i = 0; i < 10000; ++i) {
    world.CreateObject("s")->AddComponent<Sleeper>()->wait = 0.05f * static_cast<float>(1 + i % 4);
  }
  for (int i = 0; i < 30; ++i) world.Step(kDt);
  CountAllocations(state, [&] { world.Step(kDt); });
  state.SetLabel("peer: BM_BareCoroutineSecondsWaits");
}
BENCHMARK(BM_SequenceSecondsWaits)->Unit(benchmark::kMicrosecond);

// The peers: bare coroutine handles resumed from plain loops, on the default heap.
struct Bare {
  struct promise_type {
    Bare get_return_object() { return {std::coroutine_handle<promise_type>::from_promise(*this)}; }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() {}
  };
  std::coroutine_handle<promise_type> h;
};

Bare BareLoop(Waiter* w) {
  while (true) {
    co_await std::suspend_always{};
    ++w->frames;
  }
}

// The same components, each counting in a bare coroutine resumed from a plain loop.
void BM_BareCoroutineResumes(benchmark::State& state) {
  World world;
  std::vector<std::coroutine_handle<Bare::promise_type>> hs;
  for (int i = 0; i < 10000; ++i) {
    auto* w = world.CreateObject("w")->AddComponent<Waiter>();
    hs.push_back(BareLoop(w).h);
  }
  CountAllocations(state, [&] {
    for (auto h : hs) h.resume();
    benchmark::ClobberMemory();
  });
  for (auto h : hs) h.destroy();
  state.SetLabel("the peer of BM_SequenceResumes");
}
BENCHMARK(BM_BareCoroutineResumes)->Unit(benchmark::kMicrosecond);

Bare BareFlash(Flasher* f) {
  co_await std::suspend_always{};
  ++f->ends;
}

// Each frame: the last frame's coroutines finish and go, and as many new ones start.
void BM_BareCoroutineStartAndEnd(benchmark::State& state) {
  World world;
  std::vector<Flasher*> comps;
  for (int i = 0; i < 10000; ++i) comps.push_back(world.CreateObject("f")->AddComponent<Flasher>());
  std::vector<std::coroutine_handle<Bare::promise_type>> live, next;
  live.reserve(comps.size());
  next.reserve(comps.size());
  auto frame = [&] {
    for (Flasher* f : comps) {
      next.push_back(BareFlash(f).h);
      next.back().resume();
    }
    for (auto h : live) {
      h.resume();
      h.destroy();
    }
    live.swap(next);
    next.clear();
  };
  frame();
  CountAllocations(state, frame);
  for (auto h : live) h.destroy();
  state.SetLabel("the peer of BM_SequenceStartAndEndEachFrame");
}
BENCHMARK(BM_BareCoroutineStartAndEnd)->Unit(benchmark::kMicrosecond);

Bare BareSleep(Sleeper* s, const double* clock, double* due) {
  while (true) {
    *due = *clock + s->wait;
    co_await std::suspend_always{};
    ++s->wakes;
  }
}

// Each frame: every coroutine whose time is due resumes.
void BM_BareCoroutineSecondsWaits(benchmark::State& state) {
  World world;
  struct Slot {
    std::coroutine_handle<Bare::promise_type> h;
    double due = 0;
  };
  std::vector<Slot> slots(10000);
  double clock = 0;
  for (size_t i = 0; i < slots.size(); ++i) {
    auto* s = world.CreateObject("s")->AddComponent<Sleeper>();
    s->wait = 0.05f * static_cast<float>(1 + i % 4);
    slots[i].h = BareSleep(s, &clock, &slots[i].due).h;
    slots[i].h.resume();
  }
  CountAllocations(state, [&] {
    clock += kDt;
    for (Slot& s : slots) {
      if (clock + 1e-6 >= s.due) s.h.resume();
    }
    benchmark::ClobberMemory();
  });
  for (Slot& s : slots) s.h.destroy();
  state.SetLabel("the peer of BM_SequenceSecondsWaits");
}
BENCHMARK(BM_BareCoroutineSecondsWaits)->Unit(benchmark::kMicrosecond);

// --- scene reloads

class Prop : public Component {
 public:
  int v = 0;
  void Awake() override { v = 1; }
};

void BuildObjects() {
  World& w = World::Current();
  SceneObject* root = w.CreateObject("root");
  for (int i = 0; i < 1999; ++i) {
    SceneObject* o = w.CreateObject("prop", root->transform());
    o->AddComponent<Prop>();
  }
}

void BM_SceneReload2000(benchmark::State& state) {
  World world;
  World::RegisterScene(90, "bench-reload", BuildObjects);
  world.LoadSceneNow(90);
  const std::shared_ptr<int> loads = CountLoads(world, 90);
  for (auto _ : state) {
    world.LoadScene(90);
    world.Step(kDt);
  }
  if (!EveryReloadLoaded(state, *loads)) return;
  state.SetLabel("peer: BM_BuildIntoEmptyScene2000");
}
BENCHMARK(BM_SceneReload2000)->Unit(benchmark::kMicrosecond);

// The peer: the same objects built into an empty world, then torn down.
void BM_BuildIntoEmptyScene2000(benchmark::State& state) {
  for (auto _ : state) {
    World world;
    {
      World::BuildScope scope(world);
      BuildObjects();
    }
    world.Step(kDt);
  }
  state.SetLabel("the peer of the reloads");
}
BENCHMARK(BM_BuildIntoEmptyScene2000)->Unit(benchmark::kMicrosecond);

// The same objects beside the small lit scene of the render benchmarks, drawn by a renderer:
// the reload's cost includes what the renderer lets go of and takes up again, and the new
// scene's first frame on the GPU.
void BM_SceneReload2000Rendered(benchmark::State& state) {
  bench::Context ctx(1080, 1920);
  if (!ctx.ok) return state.SkipWithError("no GL ES context");
  World world;
  ctx.renderer->Attach(world);
  World::RegisterScene(91, "bench-reload-rendered", [] {
    BuildObjects();
    bench::BuildScene(World::Current());
  });
  world.LoadSceneNow(91);
  world.Step(kDt);
  const std::shared_ptr<int> loads = CountLoads(world, 91);
  for (auto _ : state) {
    world.LoadScene(91);
    world.Step(kDt);  // the load happens at the end of this frame
    world.Step(kDt);  // the new scene's first frame
    ctx.Sync();
  }
  if (!EveryReloadLoaded(state, *loads)) return;
  state.SetLabel("peer: BM_SceneReload2000 (the same objects, no lit scene, no renderer)");
}
BENCHMARK(BM_SceneReload2000Rendered)->UseRealTime()->Unit(benchmark::kMillisecond);

// Panels built inactive, whose components never start, as a reload of the game's UI leaves
// them: the reload's time per object must not grow with their number.
void BM_ReloadInactivePanels(benchmark::State& state) {
  static int panels = 0;
  panels = static_cast<int>(state.range(0));
  World world;
  World::RegisterScene(92, "bench-inactive", [] {
    World& w = World::Current();
    for (int i = 0; i < panels; ++i) {
      SceneObject* panel = w.CreateObject("panel");
      panel->SetActive(false);
      w.CreateObject("button", panel->transform())->AddComponent<Counter>();
    }
  });
  world.LoadSceneNow(92);
  world.Step(kDt);
  const std::shared_ptr<int> loads = CountLoads(world, 92);
  for (auto _ : state) {
    world.LoadScene(92);
    world.Step(kDt);
  }
  if (!EveryReloadLoaded(state, *loads)) return;
  state.SetComplexityN(state.range(0));
  state.SetLabel("peer: itself at 1,000 panels (the time per panel must not grow)");
}
BENCHMARK(BM_ReloadInactivePanels)
    ->Arg(1000)
    ->Arg(4000)
    ->Arg(16000)
    ->Complexity()
    ->Unit(benchmark::kMicrosecond);

// The game's own scene, reloaded with and without a renderer.
void GameReload(benchmark::State& state, bench::Context* ctx) {
  bench::GameWorld g(ctx);
  if (g.FailedIn(state)) return;
  const std::shared_ptr<int> loads = CountLoads(g.world, 0);
  for (auto _ : state) {
    g.world.LoadScene(0);
    g.world.Step(kDt);  // the load happens at the end of this frame
    g.world.Step(kDt);  // the new scene's first frame
    if (ctx) ctx->Sync();
  }
  if (!EveryReloadLoaded(state, *loads)) return;
  if (!g.Level()) return state.SkipWithError("the reloaded scene has no level");
  state.counters["objects"] = static_cast<double>(g.world.ObjectCount());
}

void BM_GameSceneReload(benchmark::State& state) {
  GameReload(state, nullptr);
  state.SetLabel("peer: BM_BuildIntoEmptyScene2000 (2,000 bare objects)");
}
BENCHMARK(BM_GameSceneReload)->Unit(benchmark::kMillisecond);

void BM_GameSceneReloadRendered(benchmark::State& state) {
  bench::Context ctx(1080, 1920);
  if (!ctx.ok) return state.SkipWithError("no GL ES context");
  GameReload(state, &ctx);
  state.SetLabel("peer: BM_GameSceneReload (the same reload without a renderer)");
}
BENCHMARK(BM_GameSceneReloadRendered)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace denim

int main(int argc, char** argv) {
  denim::Log::SetQuiet(true);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
