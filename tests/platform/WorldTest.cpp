#include "platform/World.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "platform/Singleton.h"
#include "platform/Trace.h"
#include "platform/Tweens.h"
#include "support/Recorder.h"

namespace denim {
namespace {

using testing::Journal;
using testing::Recorder;
using Lines = std::vector<std::string>;

constexpr double kDt = 1.0 / 60.0;

class WorldTest : public ::testing::Test {
 protected:
  void SetUp() override { Trace::CaptureToMemory(); }
  void TearDown() override { Trace::Close(); }

  Recorder* Make(const std::string& name, Transform* parent = nullptr) {
    SceneObject* o = world.CreateObject(name, parent);
    // Awake must see the journal: build the component inside a build scope.
    World::BuildScope scope(world);
    Recorder* r = o->AddComponent<Recorder>();
    r->journal = &journal;
    r->tagName = name;
    return r;
  }

  World world;
  Journal journal;
};

TEST_F(WorldTest, HooksRunInFrameOrderAndCreationOrder) {
  Make("a");
  Make("b");
  EXPECT_EQ(journal.Take(), (Lines{"a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable"}));
  // Physics steps come first in a frame, but only for components that have started.
  world.Step(0.02);
  EXPECT_EQ(journal.Take(),
            (Lines{"a.Start", "b.Start", "a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate"}));
  world.Step(0.02);
  EXPECT_EQ(journal.Take(), (Lines{"a.FixedUpdate", "b.FixedUpdate", "a.Update", "b.Update",
                                   "a.LateUpdate", "b.LateUpdate"}));
  world.Step(0.05);  // two physics steps are due
  EXPECT_EQ(journal.Take()[3], "b.FixedUpdate");
}

// A component that records where in the frame its sequence, delayed call, tween and
// end-of-frame wait run, relative to the hooks.
class PhaseProbe : public Recorder {
 public:
  void Start() override {
    Log("Start");
    StartSequence(Steps());
    Invoke(
        "call", [this] { Log("invoke"); }, 0.0f);
    Tweens::Value(
        this, [] { return 0.0f; }, [this](float) { Log("tween"); }, 1, 10);
  }
  Sequence Steps() {
    co_await NextFrame{};
    Log("sequence");
    co_await EndOfFrame{};
    Log("endOfFrame");
  }
};

TEST_F(WorldTest, SequencesDelayedCallsAndTweensRunBetweenUpdateAndLateUpdate) {
  SceneObject* o = world.CreateObject("p");
  auto* p = o->AddComponent<PhaseProbe>();
  p->journal = &journal;
  p->tagName = "p";
  world.hooks.render.push_back([this] { journal.Add("render"); });
  world.Step(0.01);  // below a physics step, to keep FixedUpdate out of the journal
  EXPECT_EQ(journal.Take(), (Lines{"p.Start", "p.Update", "p.invoke", "p.LateUpdate", "render"}));
  world.Step(0.001);
  EXPECT_EQ(journal.Take(),
            (Lines{"p.Update", "p.sequence", "p.tween", "p.LateUpdate", "render", "p.endOfFrame"}));
}

TEST_F(WorldTest, DestroyedObjectGetsNoFurtherHooks) {
  Recorder* a = Make("a");
  Recorder* child = Make("c", a->transform());
  world.Step(kDt);
  journal.Take();
  Ref<Recorder> ref(child);
  world.Destroy(a->gameObject());
  world.Step(kDt);
  // Marked: no Update; disabled and destroyed at step 7, children included.
  EXPECT_EQ(journal.Take(), (Lines{"a.OnDisable", "c.OnDisable", "a.OnDestroy", "c.OnDestroy"}));
  EXPECT_FALSE(ref);
  EXPECT_EQ(ref.Get(), nullptr);
  EXPECT_THROW(ref->Update(), ContentError);
  world.Step(kDt);
  EXPECT_TRUE(journal.Take().empty());
}

TEST_F(WorldTest, ActiveFlagsPropagateThroughTheHierarchy) {
  Recorder* root = Make("root");
  Recorder* child = Make("child", root->transform());
  world.Step(kDt);
  journal.Take();
  child->gameObject()->SetActive(false);
  EXPECT_EQ(journal.Take(), (Lines{"child.OnDisable"}));
  root->gameObject()->SetActive(false);
  EXPECT_EQ(journal.Take(), (Lines{"root.OnDisable"}));
  root->gameObject()->SetActive(true);  // child stays inactive: its own flag is off
  EXPECT_EQ(journal.Take(), (Lines{"root.OnEnable"}));
  EXPECT_FALSE(child->gameObject()->activeInHierarchy());
  child->gameObject()->SetActive(true);
  EXPECT_EQ(journal.Take(), (Lines{"child.OnEnable"}));
}

TEST_F(WorldTest, ComponentOnInactiveObjectAwakesOnFirstActivation) {
  SceneObject* o = world.CreateObject("late");
  o->SetActive(false);
  auto* r = o->AddComponent<Recorder>();
  r->journal = &journal;
  r->tagName = "late";
  world.Step(kDt);
  EXPECT_TRUE(journal.Take().empty());
  o->SetActive(true);
  world.Step(kDt);
  EXPECT_EQ(journal.Take(),
            (Lines{"late.Awake", "late.OnEnable", "late.Start", "late.Update", "late.LateUpdate"}));
}

TEST_F(WorldTest, ReparentingKeepsWorldPlacementOrLocal) {
  SceneObject* parent = world.CreateObject("parent");
  parent->transform()->localPosition = {10, 0, 0};
  parent->transform()->SetLocalEulerAngles({0, 90, 0});
  parent->transform()->localScale = {2, 2, 2};
  SceneObject* child = world.CreateObject("child");
  child->transform()->localPosition = {1, 2, 3};

  child->transform()->SetParent(parent->transform(), true);
  const Vec3 world1 = child->transform()->Position();
  EXPECT_NEAR(world1.x, 1, 1e-4);
  EXPECT_NEAR(world1.y, 2, 1e-4);
  EXPECT_NEAR(world1.z, 3, 1e-4);
  EXPECT_NEAR(child->transform()->LossyScale().x, 1, 1e-4);

  child->transform()->SetParent(nullptr, true);
  child->transform()->localPosition = {1, 0, 0};
  child->transform()->SetParent(parent->transform(), false);
  // Local kept: +x under a parent turned 90 degrees about y and scaled 2 lands at z = -2.
  const Vec3 world2 = child->transform()->Position();
  EXPECT_NEAR(world2.x, 10, 1e-4);
  EXPECT_NEAR(world2.z, -2, 1e-4);
}

TEST_F(WorldTest, EulerAnglesRoundTripThroughQuaternions) {
  SceneObject* o = world.CreateObject("o");
  for (Vec3 e : {Vec3(10, 20, 30), Vec3(0, 270, 0), Vec3(350, 5, 180), Vec3(45, 0, 90)}) {
    o->transform()->SetEulerAngles(e);
    const Quat back = QuatFromEuler(o->transform()->EulerAngles());
    EXPECT_NEAR(std::abs(glm::dot(back, o->transform()->Rotation())), 1.0f, 1e-4f)
        << e.x << " " << e.y << " " << e.z;
  }
}

class Thrower : public Component {
 public:
  int updates = 0;
  void Update() override {
    ++updates;
    throw ContentError("index 7 outside avatarDatas");
  }
};

TEST_F(WorldTest, AuthoringErrorIsLoggedAndTheFrameGoesOn) {
  SceneObject* o = world.CreateObject("Faulty");
  auto* t = o->AddComponent<Thrower>();
  Recorder* after = Make("after");
  world.Step(kDt);
  world.Step(kDt);
  EXPECT_EQ(t->updates, 2);
  auto errors = Trace::Events("error");
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0]["text"], "Thrower on Faulty (Update): index 7 outside avatarDatas");
  int afterUpdates = 0;
  for (auto& l : journal.lines) afterUpdates += l == "after.Update";
  EXPECT_EQ(afterUpdates, 2);
  (void)after;
}

// ---------------------------------------------------------------- scenes and survivors

class Keeper : public Component {
 public:
  static Ref<Keeper> instance;
  int counter = 0;
  int invoked = 0;
  bool registered = false;
  void Awake() override {
    registered = RegisterSingleton(instance, this, SingletonRule::DestroyDuplicate, true);
  }
  void Start() override {
    StartSequence(Count());
    InvokeRepeating(
        "tick", [this] { ++invoked; }, 0.1f, 0.1f);
  }
  Sequence Count() {
    while (true) {
      co_await NextFrame{};
      ++counter;
    }
  }
};
Ref<Keeper> Keeper::instance;

class Plain : public Component {
 public:
  static Ref<Plain> instance;
  void Awake() override { RegisterSingleton(instance, this, SingletonRule::DestroyDuplicate); }
};
Ref<Plain> Plain::instance;

TEST_F(WorldTest, SceneLoadAtEndOfFrameKeepsSurvivorsAndReRegistersSingletons) {
  int builds = 0;
  World::RegisterScene(0, "test", [&] {
    ++builds;
    world.CreateObject("keeper")->AddComponent<Keeper>();
    world.CreateObject("plain")->AddComponent<Plain>();
    world.CreateObject("prop");
  });
  world.LoadSceneNow(0);
  Keeper* keeper = Keeper::instance.Get();
  Plain* firstPlain = Plain::instance.Get();
  ASSERT_TRUE(keeper && firstPlain);
  for (int i = 0; i < 30; ++i) world.Step(kDt);
  const int counterBefore = keeper->counter;
  const int invokedBefore = keeper->invoked;

  int loadsSeen = 0;
  world.hooks.sceneLoaded.push_back([&](int) { ++loadsSeen; });
  world.hooks.render.push_back([&] {
    // Still the old scene while the frame that asked for the load renders.
    EXPECT_EQ(builds, loadsSeen + 1);
  });
  world.LoadScene(0);
  world.Step(kDt);
  EXPECT_EQ(builds, 2);
  EXPECT_EQ(loadsSeen, 1);

  // The survivor is the same object; its copy in the new scene is gone by the end of the
  // frame it was made in; the plain singleton is the new one.
  EXPECT_EQ(Keeper::instance.Get(), keeper);
  EXPECT_TRUE(Plain::instance);
  EXPECT_NE(Plain::instance.Get(), nullptr);
  int keepers = 0, props = 0;
  for (SceneObject* o : world.Objects()) {
    keepers += o->name == "keeper";
    props += o->name == "prop";
  }
  EXPECT_EQ(keepers, 1);
  EXPECT_EQ(props, 1);

  for (int i = 0; i < 30; ++i) world.Step(kDt);
  EXPECT_GT(keeper->counter, counterBefore + 25);  // its sequence goes on
  EXPECT_GT(keeper->invoked, invokedBefore + 3);   // and its delayed calls
  EXPECT_EQ(Trace::Events("scene").size(), 2u);
}

TEST_F(WorldTest, DestroyAskedForDuringABuildHappensWhenTheBuildEnds) {
  SceneObject* o = nullptr;
  {
    World::BuildScope scope(world);
    o = world.CreateObject("doomed");
    o->AddComponent<Recorder>()->journal = &journal;
    world.Destroy(o);
    EXPECT_EQ(world.ObjectCount(), 1u);
  }
  EXPECT_EQ(world.ObjectCount(), 0u);
  // A component destroyed before it ever ran gets none of its hooks.
  EXPECT_TRUE(journal.Take().empty());
}

TEST_F(WorldTest, InstantiateRunsAwakeAfterTheTemplateIsBuilt) {
  Template t = [this](Transform* parent) {
    SceneObject* root = world.CreateObject("root", parent);
    auto* r = root->AddComponent<Recorder>();
    r->journal = &journal;  // set after AddComponent: Awake must still see it
    r->tagName = "made";
    return root;
  };
  SceneObject* holder = world.CreateObject("holder");
  SceneObject* made = world.Instantiate(t, holder->transform());
  EXPECT_EQ(made->transform()->Parent(), holder->transform());
  EXPECT_EQ(journal.Take(), (Lines{"made.Awake", "made.OnEnable"}));
}

// Components that never started leave the start list in every way a component can go; the
// rest start in creation order once their objects are activated.
TEST_F(WorldTest, StartOrderHoldsWhileNeverStartedComponentsAreDestroyed) {
  std::vector<Recorder*> r;
  for (int i = 0; i < 8; ++i) {
    SceneObject* o = world.CreateObject("o" + std::to_string(i));
    o->SetActive(false);
    r.push_back(Make("r" + std::to_string(i), o->transform()));
  }
  auto isStart = [](const std::string& line) { return line.ends_with(".Start"); };
  // Marked before a frame: the frame's start pass drops them, and other components move into
  // their places in the list before the destroys are carried out.
  world.Destroy(r[0]);
  world.Destroy(r[3]->gameObject()->transform()->Parent()->gameObject());
  world.Step(kDt);
  // Marked after a pass: carried out from where the pass left them.
  world.Destroy(r[6]->gameObject()->transform()->Parent()->gameObject());
  world.Step(kDt);
  SceneObject* late = world.CreateObject("o8");
  late->SetActive(false);
  Make("r8", late->transform());
  journal.Take();
  for (SceneObject* o : world.Objects()) o->SetActive(true);
  world.Step(kDt);
  Lines starts;
  std::ranges::copy_if(journal.Take(), std::back_inserter(starts), isStart);
  EXPECT_EQ(starts,
            (Lines{"r1.Start", "r2.Start", "r4.Start", "r5.Start", "r7.Start", "r8.Start"}));
}

// An Awake may end a nested build, which carries out the destroys asked for so far: the outer
// build must not wake a component freed under it.
class DestroysAndBuilds : public Recorder {
 public:
  SceneObject* victim = nullptr;
  void Awake() override {
    Recorder::Awake();
    World& w = World::Current();
    w.Destroy(victim);
    w.Instantiate([&w](Transform* parent) { return w.CreateObject("made", parent); });
  }
};

TEST_F(WorldTest, AwakeThatEndsANestedBuildSkipsWhatItDestroyed) {
  {
    World::BuildScope scope(world);
    auto* first = world.CreateObject("first")->AddComponent<DestroysAndBuilds>();
    first->journal = &journal;
    first->tagName = "first";
    SceneObject* victim = world.CreateObject("victim");
    auto* v = victim->AddComponent<Recorder>();
    v->journal = &journal;
    v->tagName = "victim";
    first->victim = victim;
  }
  EXPECT_EQ(journal.Take(), (Lines{"first.Awake", "first.OnEnable"}));
  EXPECT_EQ(world.Find("victim", true), nullptr);
  EXPECT_NE(world.Find("made"), nullptr);
}

TEST(SingletonRules, EachRuleTreatsASecondCopyItsWay) {
  Trace::CaptureToMemory();
  World world;
  struct S : Component {};
  for (SingletonRule rule : {SingletonRule::DestroyDuplicate, SingletonRule::KeepFirst,
                             SingletonRule::LogDuplicate, SingletonRule::Overwrite}) {
    Ref<S> slot;
    S* first = world.CreateObject("first")->AddComponent<S>();
    S* second = world.CreateObject("second")->AddComponent<S>();
    EXPECT_TRUE(RegisterSingleton(slot, first, rule, false, "hint error"));
    const bool took = RegisterSingleton(slot, second, rule, false, "hint error");
    EXPECT_EQ(took, rule == SingletonRule::Overwrite);
    EXPECT_EQ(slot.Get(), rule == SingletonRule::Overwrite ? second : first);
    EXPECT_EQ(second->gameObject()->IsMarkedForDestroy(), rule == SingletonRule::DestroyDuplicate);
  }
  EXPECT_EQ(Trace::Events("log").size(), 1u);
  Trace::Close();
}

}  // namespace
}  // namespace denim
