// The World: every scene object, the frame loop, timed sequences, delayed calls, tweens and
// scene loading. One World is current at a time (the game's, or a test's).
//
// One frame (Step), in this order:
//   1. physics: as many fixed steps of 0.02 s of game time as are due (FixedUpdate, then
//      the physics hooks);
//   2. input: the frame's touches are read; input hooks (UI presses) run;
//   3. Start of every component not yet started that is enabled on an active object;
//   4. Update;
//   5. sequences waiting for the next frame or for elapsed seconds resume, then due delayed
//      calls run, then the callback hooks (service callbacks), then tweens advance;
//   6. LateUpdate;
//   7. destroys marked this frame are carried out;
//   8. render hooks;
//   9. sequences waiting for the end of the frame resume, then the present hooks run;
//  10. a scene load asked for during the frame happens.
// Within a phase, components run in creation order. The scene graph is never changed while
// it is walked: hooks run over a snapshot and check each object's liveness.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/SceneObject.h"
#include "platform/Sequence.h"

namespace denim {

class TweenSystem;

// Builds an object hierarchy under `parent` and returns its root.
using Template = std::function<SceneObject*(Transform* parent)>;
using SceneBuilder = std::function<void()>;

enum class FramePhase : uint8_t {
  Idle,
  Physics,
  Input,
  Start,
  Update,
  Sequences,
  LateUpdate,
  Destroy,
  Render,
  EndOfFrame,
  Load
};

class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // The current World; throws if there is none.
  static World& Current();
  static World* CurrentOrNull();

  // --- objects ---
  SceneObject* CreateObject(const std::string& name, Transform* parent = nullptr);
  // Marks an object (with its children) or a component; see the frame order for when it goes.
  void Destroy(Object* target);
  void DontDestroyOnLoad(SceneObject* object);
  // Calls `t` under `parent` as one build: the new components Awake/OnEnable when it returns.
  SceneObject* Instantiate(const Template& t, Transform* parent = nullptr);
  // The first object with that name (only active ones unless `includeInactive`).
  SceneObject* Find(const std::string& name, bool includeInactive = false) const;
  std::vector<SceneObject*> Objects() const;
  size_t ObjectCount() const;
  template <class T>
  T* FindComponent(bool includeInactive = false) const;

  // --- scenes ---
  static void RegisterScene(int index, const std::string& name, SceneBuilder build);
  static int SceneIndex(const std::string& name);  // -1 if none
  // Asks for a load at the end of this frame.
  void LoadScene(int index);
  // Loads now (before the first frame, or from a test between frames).
  void LoadSceneNow(int index);
  int ActiveSceneIndex() const { return activeScene_; }

  // RAII: while one is alive, Awake/OnEnable and destroys wait for its end.
  class BuildScope {
   public:
    explicit BuildScope(World& w);
    ~BuildScope();
    BuildScope(const BuildScope&) = delete;
    BuildScope& operator=(const BuildScope&) = delete;

   private:
    World& world_;
  };

  // --- the frame ---
  // One frame of `dt` seconds of real time (the game clock gets dt times the time scale).
  void Step(double dt);
  FramePhase Phase() const { return phase_; }

  // Engine subsystems hook into the frame here; the platform never calls game code directly.
  struct Hooks {
    std::vector<std::function<void(float)>> physics;    // after FixedUpdate, with the step
    std::vector<std::function<void()>> input;           // step 2, after touches are read
    std::vector<std::function<void()>> callbacks;       // step 5, after the delayed calls
    std::vector<std::function<void()>> render;          // step 8
    std::vector<std::function<void()>> present;         // step 9, after end-of-frame sequences
    std::vector<std::function<void(int)>> sceneLoaded;  // after a load, with its index
  };
  Hooks hooks;

  // --- clocks ---
  double time = 0;      // game clock, seconds since the run began
  float deltaTime = 0;  // this frame's game time
  double realTime = 0;  // real clock
  float unscaledDeltaTime = 0;
  float timeScale = 1;
  double fixedTime = 0;
  static constexpr float kFixedStep = 0.02f;
  int64_t frameCount = 0;
  int targetFrameRate = -1;

  // --- sequences (used through Component) ---
  SequenceHandle StartSequence(Component* owner, Sequence sequence);
  void StopSequence(SequenceHandle handle);
  bool IsSequenceRunning(SequenceHandle handle) const;
  size_t SequenceCount() const { return sequences_.size(); }

  // --- delayed calls (used through Component) ---
  void Invoke(Component* owner, const std::string& name, std::function<void()> fn, float delay,
              float interval, bool repeating);
  void CancelInvoke(const Component* owner, const std::string* name);
  bool IsInvoking(const Component* owner, const std::string& name) const;

  TweenSystem& Tweens() { return *tweens_; }

  // Runs `fn` as a hook of `c`: an exception is logged as an error naming the component and
  // the frame goes on.
  template <class F>
  void Guard(Component* c, const char* hook, F&& fn);
  static void ReportError(const Component* c, const char* where, const std::exception& e);

  // Called when a transform's parent changed.
  void OnHierarchyChanged(SceneObject* moved);

 private:
  friend class SceneObject;
  friend class Component;

  struct Invocation {
    Component* owner;
    LifeId ownerLife;
    std::string name;
    std::function<void()> fn;
    double due;
    float interval;
    bool repeating;
    bool cancelled = false;
    int64_t lastRunFrame = -1;
  };

  void AddComponent(Component* c);
  void ActivateComponent(Component* c);
  void SetActive(SceneObject* o, bool active);
  void RefreshActive(SceneObject* root);
  void CollectSubtree(SceneObject* root, std::vector<SceneObject*>& out) const;
  void DisableComponent(Component* c);
  void MarkDestroyed(SceneObject* o);
  void CarryOutDestroys();
  void DestroyNow(SceneObject* root);
  void DestroyComponentNow(Component* c);
  void Unlist(Component* c);
  void CompactLists();
  void EndBuild();
  void RunFixedSteps();
  void RunStarts();
  template <void (Component::*Hook)()>
  void RunPhase(int list, const char* name);
  void ResumeSequences(bool endOfFrame);
  struct SequenceSlot;
  void Resume(size_t index);
  void EndStep(size_t index);
  void BeginWaitOf(SequenceSlot& s, const Sequence::promise_type& p);
  bool IsDue(const SequenceSlot& s, bool endOfFrame);
  void ReportSequenceError(size_t index, std::exception_ptr error);
  // The place of a sequence in sequences_, or -1 once it is gone.
  ptrdiff_t FindSequence(uint32_t id) const;
  void CompactSequences();
  void RunInvocations();
  void DoLoad(int index);

  std::vector<std::unique_ptr<SceneObject>> objects_;  // creation order; null = removed
  std::unordered_map<const SceneObject*, size_t> objectIndex_;
  std::vector<Component*> components_;  // creation order; null = removed
  // Components that override Update, LateUpdate, FixedUpdate; creation order; null = removed.
  std::vector<Component*> hookLists_[3];
  std::vector<Component*> pendingStart_;
  std::vector<Ref<Component>> buildPending_;
  std::vector<Ref<Object>> pendingDestroy_;
  std::vector<Component*> pendingComponentDestroy_;
  bool listsDirty_ = false;
  int buildDepth_ = 0;

  // Sequences in start order, so in order of their ids. The frame's passes read only the
  // slots (and the frame of each sequence they resume); the rest sits apart.
  struct SequenceSlot {
    Sequence::Handle handle;
    double due = 0;         // clock value at which a Seconds/RealSeconds wait ends
    int64_t waitFrame = 0;  // frame in which the wait began
    uint32_t waitFor = 0;   // the sequence a Sequence wait is for
    WaitKind wait = WaitKind::None;
    SequenceStatus status = SequenceStatus::Running;
    bool waitBeforeRender = false;  // an EndOfFrame wait asked for before this frame's render
  };
  struct SequenceOwner {
    uint32_t id;
    Component* owner;
    LifeId ownerLife;
  };
  std::vector<SequenceSlot> sequences_;
  std::vector<SequenceOwner> sequenceOwners_;  // beside sequences_, index for index
  // Frames of the sequences a compaction took out; freed once the lists are whole again.
  std::vector<Sequence::Handle> endedFrames_;
  uint32_t nextSequenceId_ = 1;
  bool sequencesDirty_ = false;
  int endOfFrameWaiters_ = 0;  // waits for the end of the frame begun since the last pass

  std::vector<Invocation> invocations_;
  std::unique_ptr<TweenSystem> tweens_;

  FramePhase phase_ = FramePhase::Idle;
  double fixedAccumulator_ = 0;
  int pendingLoad_ = -1;
  int activeScene_ = -1;
  World* previous_ = nullptr;
};

// The clocks of the current World, as game code reads them.
struct Time {
  static float deltaTime() { return World::Current().deltaTime; }
  static float unscaledDeltaTime() { return World::Current().unscaledDeltaTime; }
  static float time() { return static_cast<float>(World::Current().time); }
  static double timeAsDouble() { return World::Current().time; }
  static float realtimeSinceStartup() { return static_cast<float>(World::Current().realTime); }
  static int64_t frameCount() { return World::Current().frameCount; }
  static float fixedDeltaTime() { return World::kFixedStep; }
};

struct Application {
  static void SetTargetFrameRate(int fps) { World::Current().targetFrameRate = fps; }
  static int TargetFrameRate() { return World::Current().targetFrameRate; }
};

struct SceneManager {
  static void LoadScene(int index) { World::Current().LoadScene(index); }
};

// Free helpers in the style of the game: Destroy(obj), Instantiate(template, parent).
inline void Destroy(Object* target) {
  World::Current().Destroy(target);
}
inline void DontDestroyOnLoad(SceneObject* o) {
  World::Current().DontDestroyOnLoad(o);
}
inline SceneObject* Instantiate(const Template& t, Transform* parent = nullptr) {
  return World::Current().Instantiate(t, parent);
}

template <class F>
void World::Guard(Component* c, const char* hook, F&& fn) {
  try {
    fn();
  } catch (const std::exception& e) {
    ReportError(c, hook, e);
  }
}

template <class T>
T* World::FindComponent(bool includeInactive) const {
  for (const auto& o : objects_) {
    if (!o || o->destroyed_ || (!includeInactive && !o->activeInHierarchy_)) continue;
    if (T* t = o->GetComponent<T>()) return t;
  }
  return nullptr;
}

}  // namespace denim
