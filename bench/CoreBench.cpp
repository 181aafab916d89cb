// The engine core against bare peers in the same run: Update dispatch, sequence resumes
// (with a count of heap allocations per frame), and a scene reload.
#include <benchmark/benchmark.h>

#include <atomic>
#include <coroutine>
#include <cstdlib>
#include <new>
#include <vector>

#include "platform/Log.h"
#include "platform/World.h"

namespace {
std::atomic<long> gAllocations{0};
}  // namespace

// GCC cannot see that these replacements pair malloc with free.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

// Counts every heap allocation of the process, to show a running frame makes none.
void* operator new(size_t n) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, size_t) noexcept {
  std::free(p);
}

namespace denim {
namespace {

class Counter : public Component {
 public:
  int n = 0;
  void Update() override { ++n; }
};

void BM_UpdateDispatch(benchmark::State& state) {
  World world;
  for (int i = 0; i < 10000; ++i) world.CreateObject("c")->AddComponent<Counter>();
  world.Step(1.0 / 60);
  for (auto _ : state) world.Step(1.0 / 60);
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
}
BENCHMARK(BM_PlainVirtualLoop)->Unit(benchmark::kMicrosecond);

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
  for (int i = 0; i < 3; ++i) world.Step(1.0 / 60);  // warm: lists at their size
  long allocs = 0;
  for (auto _ : state) {
    const long before = gAllocations.load();
    world.Step(1.0 / 60);
    allocs += gAllocations.load() - before;
  }
  state.counters["allocs/frame"] =
      benchmark::Counter(static_cast<double>(allocs) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_SequenceResumes)->Unit(benchmark::kMicrosecond);

// The peer: bare coroutine handles resumed in a loop.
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
  for (auto _ : state) {
    for (auto h : hs) h.resume();
    benchmark::ClobberMemory();
  }
  for (auto h : hs) h.destroy();
}
BENCHMARK(BM_BareCoroutineResumes)->Unit(benchmark::kMicrosecond);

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
  for (auto _ : state) {
    world.LoadScene(90);
    world.Step(1.0 / 60);
  }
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
    world.Step(1.0 / 60);
  }
}
BENCHMARK(BM_BuildIntoEmptyScene2000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace denim

int main(int argc, char** argv) {
  denim::Log::SetQuiet(true);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
