// Sections: construction, objects, scenes, the frame, sequences, delayed calls.
#include "platform/World.h"

#include <algorithm>
#include <map>

#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Trace.h"
#include "platform/Tweens.h"

namespace denim {

namespace {
World*& CurrentSlot() {
  static World* current = nullptr;
  return current;
}

struct SceneEntry {
  std::string name;
  SceneBuilder build;
};
std::map<int, SceneEntry>& SceneTable() {
  static std::map<int, SceneEntry> table;
  return table;
}

// A wait for seconds ends when the clock is at or past its due time; the epsilon absorbs the
// rounding of a clock summed from frame times (150 frames of 1/60 s are 2.5 s).
constexpr double kClockEpsilon = 1e-6;

// How many components ahead the dispatch asks for a component's first two cache lines.
constexpr size_t kPrefetchAhead = 8;
}  // namespace

// ---------------------------------------------------------------- construction

World::World() : tweens_(std::make_unique<TweenSystem>()) {
  previous_ = CurrentSlot();
  CurrentSlot() = this;
}

World::~World() {
  // Tear the scene down without hooks: the process (or test) is done with it.
  for (SequenceSlot& s : sequences_) s.handle.destroy();
  sequences_.clear();
  sequenceOwners_.clear();
  invocations_.clear();
  for (auto& o : objects_) {
    if (o) o->transform_.parent_ = nullptr, o->transform_.children_.clear();
  }
  objects_.clear();
  CurrentSlot() = previous_;
}

World& World::Current() {
  World* w = CurrentSlot();
  if (!w) throw std::logic_error("no World");
  return *w;
}

World* World::CurrentOrNull() {
  return CurrentSlot();
}

// ---------------------------------------------------------------- objects

SceneObject* World::CreateObject(const std::string& name, Transform* parent) {
  std::unique_ptr<SceneObject> o(new SceneObject(name));
  SceneObject* raw = o.get();
  objectIndex_[raw] = objects_.size();
  objects_.push_back(std::move(o));
  if (parent) {
    raw->transform_.parent_ = parent;
    parent->children_.push_back(&raw->transform_);
    raw->activeInHierarchy_ = parent->gameObject()->activeInHierarchy_;
  }
  return raw;
}

void SceneObject::Attach(std::unique_ptr<Component> c, uint8_t hookMask) {
  c->owner_ = this;
  c->hookMask_ = hookMask;
  c->ownerActive_ = activeInHierarchy_;
  Component* raw = c.get();
  components_.push_back(std::move(c));
  World::Current().AddComponent(raw);
}

void World::AddComponent(Component* c) {
  c->dispatchIndex_ = static_cast<uint32_t>(components_.size());
  components_.push_back(c);
  for (int k = 0; k < 3; ++k) {
    if (!(c->hookMask_ & (1 << k))) continue;
    c->hookIndex_[k] = static_cast<uint32_t>(hookLists_[k].size());
    hookLists_[k].push_back(c);
  }
  c->startIndex_ = static_cast<uint32_t>(pendingStart_.size());
  pendingStart_.push_back(c);
  if (buildDepth_ > 0) {
    buildPending_.push_back(Ref<Component>(c));
    return;
  }
  ActivateComponent(c);
}

// Awake on first activation, then OnEnable if enabled.
void World::ActivateComponent(Component* c) {
  SceneObject* o = c->owner_;
  if (c->destroyed_ || !o->activeInHierarchy_) return;
  if (!c->awoken_) {
    c->awoken_ = true;
    Guard(c, "Awake", [c] { c->Awake(); });
  }
  if (c->enabled_ && !c->enabledCalled_ && !c->destroyed_ && o->activeInHierarchy_) {
    c->enabledCalled_ = true;
    Guard(c, "OnEnable", [c] { c->OnEnable(); });
  }
}

void World::DisableComponent(Component* c) {
  // The sequences end also for a component disabled before: they outlive only a disable.
  c->StopAllSequences();
  if (!c->enabledCalled_) return;
  c->enabledCalled_ = false;
  Guard(c, "OnDisable", [c] { c->OnDisable(); });
}

void Component::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  World& w = World::Current();
  if (destroyed_ || w.buildDepth_ > 0) return;
  if (enabled) {
    w.ActivateComponent(this);
  } else if (enabledCalled_) {
    // Disabling a component does not stop its sequences; deactivating its object does.
    enabledCalled_ = false;
    w.Guard(this, "OnDisable", [this] { OnDisable(); });
  }
}

void SceneObject::SetActive(bool active) {
  World::Current().SetActive(this, active);
}

void World::SetActive(SceneObject* o, bool active) {
  if (o->activeSelf_ == active) return;
  o->activeSelf_ = active;
  RefreshActive(o);
}

void World::OnHierarchyChanged(SceneObject* moved) {
  RefreshActive(moved);
}

void World::CollectSubtree(SceneObject* root, std::vector<SceneObject*>& out) const {
  out.push_back(root);
  for (size_t i = out.size() - 1; i < out.size(); ++i) {
    for (Transform* c : out[i]->transform_.children_) out.push_back(c->gameObject());
  }
}

// Recomputes activeInHierarchy below `root` and runs the hooks of the components whose state
// changed, over a snapshot of the subtree.
void World::RefreshActive(SceneObject* root) {
  std::vector<SceneObject*> subtree;
  CollectSubtree(root, subtree);
  std::vector<Ref<SceneObject>> changed;
  for (SceneObject* o : subtree) {
    const Transform* p = o->transform_.parent_;
    const bool now = o->activeSelf_ && (!p || p->gameObject()->activeInHierarchy_);
    if (now == o->activeInHierarchy_) continue;
    o->activeInHierarchy_ = now;
    for (auto& c : o->components_) c->ownerActive_ = now;
    changed.push_back(o);
  }
  if (buildDepth_ > 0) return;
  for (const Ref<SceneObject>& ref : changed) {
    SceneObject* o = ref.Get();
    if (!o) continue;
    // Components may be added by the hooks we run: walk by index over the list as it is now.
    const size_t n = o->components_.size();
    for (size_t i = 0; i < n && i < o->components_.size(); ++i) {
      Component* c = o->components_[i].get();
      if (o->activeInHierarchy_) {
        ActivateComponent(c);
      } else {
        DisableComponent(c);
      }
    }
  }
}

void World::Destroy(Object* target) {
  if (!target) return;
  if (auto* o = dynamic_cast<SceneObject*>(target)) {
    if (o->destroyed_) return;
    MarkDestroyed(o);
    pendingDestroy_.push_back(Ref<Object>(o));
    return;
  }
  if (auto* c = dynamic_cast<Component*>(target)) {
    if (c->destroyed_) return;
    c->destroyed_ = true;
    pendingComponentDestroy_.push_back(c);
    return;
  }
  if (auto* t = dynamic_cast<Transform*>(target)) Destroy(t->gameObject());
}

void World::MarkDestroyed(SceneObject* root) {
  std::vector<SceneObject*> subtree;
  CollectSubtree(root, subtree);
  for (SceneObject* o : subtree) {
    o->destroyed_ = true;
    for (auto& c : o->components_) c->destroyed_ = true;
  }
}

void World::DontDestroyOnLoad(SceneObject* object) {
  if (!object) return;
  // Only a root survives a load; a child is taken to the root first.
  object->transform()->SetParent(nullptr, true);
  object->survivesLoad_ = true;
}

void World::CarryOutDestroys() {
  // Destroys asked for by the hooks run here are carried out in the same pass.
  while (!pendingDestroy_.empty() || !pendingComponentDestroy_.empty()) {
    std::vector<Ref<Object>> objects;
    objects.swap(pendingDestroy_);
    std::vector<Component*> comps;
    comps.swap(pendingComponentDestroy_);
    for (Component* c : comps) {
      // A component whose object went too is handled with the object.
      if (std::find_if(objects.begin(), objects.end(), [c](const Ref<Object>& r) {
            return r.Get() == c->owner_;
          }) != objects.end()) {
        continue;
      }
      if (!c->owner_->destroyed_) DestroyComponentNow(c);
    }
    for (const Ref<Object>& r : objects) {
      if (auto* o = static_cast<SceneObject*>(r.Get())) DestroyNow(o);
    }
  }
  CompactLists();
}

void World::DestroyComponentNow(Component* c) {
  SceneObject* o = c->owner_;
  DisableComponent(c);
  if (c->awoken_) Guard(c, "OnDestroy", [c] { c->OnDestroy(); });
  c->StopAllSequences();
  Unlist(c);
  listsDirty_ = true;
  auto& list = o->components_;
  list.erase(std::find_if(list.begin(), list.end(), [c](auto& p) { return p.get() == c; }));
}

void World::DestroyNow(SceneObject* root) {
  std::vector<SceneObject*> subtree;
  CollectSubtree(root, subtree);
  for (SceneObject* o : subtree) {
    for (auto& c : o->components_) DisableComponent(c.get());
  }
  for (SceneObject* o : subtree) {
    for (auto& c : o->components_) {
      Component* raw = c.get();
      if (raw->awoken_) Guard(raw, "OnDestroy", [raw] { raw->OnDestroy(); });
      raw->StopAllSequences();
    }
  }
  root->transform_.DetachFromParent();
  // Children first, so no transform outlives the parent it points at.
  for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
    SceneObject* o = *it;
    for (auto& c : o->components_) Unlist(c.get());
    o->transform_.children_.clear();
    auto idx = objectIndex_.find(o);
    if (idx != objectIndex_.end()) {
      objects_[idx->second].reset();
      objectIndex_.erase(idx);
    }
  }
  listsDirty_ = true;
}

void World::Unlist(Component* c) {
  components_[c->dispatchIndex_] = nullptr;
  // The start list must not keep a pointer to a component about to be freed. A component
  // destroyed before it started may have left the list already, and its slot gone to another.
  if (!c->started_ && c->startIndex_ < pendingStart_.size() && pendingStart_[c->startIndex_] == c)
    pendingStart_[c->startIndex_] = nullptr;
  // The build list holds Refs: it needs no word.
  for (int k = 0; k < 3; ++k) {
    if (c->hookMask_ & (1 << k)) hookLists_[k][c->hookIndex_[k]] = nullptr;
  }
}

void World::CompactLists() {
  if (!listsDirty_) return;
  listsDirty_ = false;
  std::erase(objects_, nullptr);
  for (size_t i = 0; i < objects_.size(); ++i) objectIndex_[objects_[i].get()] = i;
  std::erase(components_, nullptr);
  for (size_t i = 0; i < components_.size(); ++i)
    components_[i]->dispatchIndex_ = static_cast<uint32_t>(i);
  for (int k = 0; k < 3; ++k) {
    std::erase(hookLists_[k], nullptr);
    for (size_t i = 0; i < hookLists_[k].size(); ++i)
      hookLists_[k][i]->hookIndex_[k] = static_cast<uint32_t>(i);
  }
  std::erase(pendingStart_, nullptr);
  for (size_t i = 0; i < pendingStart_.size(); ++i)
    pendingStart_[i]->startIndex_ = static_cast<uint32_t>(i);
}

SceneObject* World::Instantiate(const Template& t, Transform* parent) {
  if (!t) throw ContentError("Instantiate of an empty template");
  BuildScope scope(*this);
  return t(parent);
}

SceneObject* World::Find(const std::string& name, bool includeInactive) const {
  for (const auto& o : objects_) {
    if (!o || o->destroyed_ || o->name != name) continue;
    if (includeInactive || o->activeInHierarchy_) return o.get();
  }
  return nullptr;
}

std::vector<SceneObject*> World::Objects() const {
  std::vector<SceneObject*> out;
  for (const auto& o : objects_) {
    if (o && !o->destroyed_) out.push_back(o.get());
  }
  return out;
}

size_t World::ObjectCount() const {
  return objectIndex_.size();
}

World::BuildScope::BuildScope(World& w) : world_(w) {
  ++world_.buildDepth_;
}

World::BuildScope::~BuildScope() {
  if (--world_.buildDepth_ == 0) world_.EndBuild();
}

void World::EndBuild() {
  std::vector<Ref<Component>> pending;
  pending.swap(buildPending_);
  // The build may have toggled active flags without hooks; objects are consistent now. An
  // Awake may end a nested build, which carries out destroys: a Ref skips what went.
  for (const Ref<Component>& r : pending) {
    if (Component* c = r.Get()) ActivateComponent(c);
  }
  // A destroy asked for while building happens as soon as the build ends.
  if (phase_ == FramePhase::Idle || phase_ == FramePhase::Load) CarryOutDestroys();
}

// ---------------------------------------------------------------- scenes

void World::RegisterScene(int index, const std::string& name, SceneBuilder build) {
  SceneTable()[index] = SceneEntry{name, std::move(build)};
}

int World::SceneIndex(const std::string& name) {
  for (const auto& [index, entry] : SceneTable()) {
    if (entry.name == name) return index;
  }
  return -1;
}

void World::LoadScene(int index) {
  pendingLoad_ = index;
}

void World::LoadSceneNow(int index) {
  const FramePhase was = phase_;
  phase_ = FramePhase::Load;
  DoLoad(index);
  phase_ = was;
}

void World::DoLoad(int index) {
  auto entry = SceneTable().find(index);
  if (entry == SceneTable().end()) {
    Log::Error("no scene with index " + std::to_string(index));
    return;
  }
  for (const auto& o : objects_) {
    if (!o || o->destroyed_ || o->survivesLoad_ || o->transform_.parent_) continue;
    MarkDestroyed(o.get());
    pendingDestroy_.push_back(Ref<Object>(o.get()));
  }
  CarryOutDestroys();
  activeScene_ = index;
  {
    BuildScope scope(*this);
    entry->second.build();
  }
  Trace::Emit("scene", {{"index", index}});
  for (auto& h : hooks.sceneLoaded) h(index);
}

// ---------------------------------------------------------------- the frame

void World::Step(double dt) {
  ++frameCount;
  unscaledDeltaTime = static_cast<float>(dt);
  deltaTime = static_cast<float>(dt * timeScale);
  time += dt * timeScale;  // summed in double, so 150 frames of 1/60 s read as 2.5 s
  realTime += dt;
  Trace::SetClock(frameCount, time);

  phase_ = FramePhase::Physics;
  RunFixedSteps();

  phase_ = FramePhase::Input;
  Input::BeginFrame();
  for (auto& h : hooks.input) h();

  phase_ = FramePhase::Start;
  RunStarts();

  phase_ = FramePhase::Update;
  RunPhase<&Component::Update>(0, "Update");

  phase_ = FramePhase::Sequences;
  ResumeSequences(false);
  RunInvocations();
  for (auto& h : hooks.callbacks) h();
  tweens_->Advance(deltaTime, frameCount);

  phase_ = FramePhase::LateUpdate;
  RunPhase<&Component::LateUpdate>(1, "LateUpdate");

  phase_ = FramePhase::Destroy;
  CarryOutDestroys();

  phase_ = FramePhase::Render;
  for (auto& h : hooks.render) h();

  phase_ = FramePhase::EndOfFrame;
  ResumeSequences(true);
  for (auto& h : hooks.present) h();
  CarryOutDestroys();

  phase_ = FramePhase::Load;
  if (pendingLoad_ >= 0) {
    const int index = pendingLoad_;
    pendingLoad_ = -1;
    DoLoad(index);
  }
  phase_ = FramePhase::Idle;
}

void World::RunFixedSteps() {
  fixedAccumulator_ += deltaTime;
  while (fixedAccumulator_ + kClockEpsilon >= kFixedStep) {
    fixedAccumulator_ -= kFixedStep;
    fixedTime += kFixedStep;
    RunPhase<&Component::FixedUpdate>(2, "FixedUpdate");
    for (auto& h : hooks.physics) h(kFixedStep);
  }
}

void World::RunStarts() {
  // Starts may add components; those that can start do so in this pass too. Those that must
  // wait move down in place, keeping their order and their index.
  size_t kept = 0;
  for (size_t i = 0; i < pendingStart_.size(); ++i) {
    Component* c = pendingStart_[i];
    if (!c || c->destroyed_ || c->started_) continue;
    if (!c->awoken_ || !c->enabled_ || !c->owner_->activeInHierarchy_) {
      pendingStart_[kept] = c;
      c->startIndex_ = static_cast<uint32_t>(kept++);
      continue;
    }
    c->started_ = true;
    Guard(c, "Start", [c] { c->Start(); });
  }
  pendingStart_.resize(kept);
}

template <void (Component::*Hook)()>
void World::RunPhase(int list, const char* name) {
  // Components added during the phase start next frame, so the count taken now is enough.
  std::vector<Component*>& comps = hookLists_[list];
  const size_t n = comps.size();
  for (size_t i = 0; i < n; ++i) {
    // The list is in memory order of nothing: ask for what the calls ahead will touch, the
    // component's flags and vtable pointer and the fields of its own type after them.
    if (i + kPrefetchAhead < n) {
      const char* ahead = reinterpret_cast<const char*>(comps[i + kPrefetchAhead]);
      __builtin_prefetch(ahead);
      __builtin_prefetch(ahead + 64);
    }
    Component* c = comps[i];
    if (!c) continue;
    // One test of the four flags, which share a word: fewer instructions a component keep
    // more of the next components' loads in flight.
    if (!(c->started_ & c->enabled_ & !c->destroyed_ & c->ownerActive_)) continue;
    try {
      (c->*Hook)();
    } catch (const std::exception& e) {
      ReportError(c, name, e);
    }
  }
}

void World::ReportError(const Component* c, const char* where, const std::exception& e) {
  std::string who = c ? c->TypeName() : std::string("?");
  if (c && c->gameObject()) who += " on " + c->gameObject()->name;
  Log::Error(who + " (" + where + "): " + e.what());
}

// ---------------------------------------------------------------- sequences

// Inline in the resume pass: the call would cost as much as the bookkeeping.
[[gnu::always_inline]] inline void World::Resume(size_t index) {
  Sequence::Handle h = sequences_[index].handle;  // resume() is not const everywhere
  sequences_[index].status = SequenceStatus::Running;
  Sequence::promise_type& p = h.promise();
  p.wait = WaitKind::None;  // a suspension through anything but a wait never resumes
  h.resume();
  // The step may have started sequences, moving the list: find the slot again.
  SequenceSlot& s = sequences_[index];
  if (s.status == SequenceStatus::Stopped || h.done()) [[unlikely]] {
    EndStep(index);
    return;
  }
  s.status = SequenceStatus::Waiting;
  s.wait = p.wait;
  s.waitFrame = frameCount;
  if (p.wait != WaitKind::NextFrame) [[unlikely]]
    BeginWaitOf(s, p);
}

SequenceHandle World::StartSequence(Component* owner, Sequence sequence) {
  Sequence::Handle h = sequence.Release();
  if (!h) return {};
  if (!owner || owner->destroyed_ || !owner->owner_->activeInHierarchy_) {
    h.destroy();
    Log::Warning("sequence not started: " + (owner ? owner->TypeName() : std::string("?")) +
                 " is on an inactive object");
    return {};
  }
  const uint32_t id = nextSequenceId_++;
  SequenceSlot slot;
  slot.handle = h;
  sequences_.push_back(slot);
  sequenceOwners_.push_back(SequenceOwner{id, owner, owner->Life()});
  owner->sequences_.push_back(id);
  Resume(sequences_.size() - 1);
  return SequenceHandle{id};
}

// A step that ended its sequence: by returning, by throwing, or by stopping it.
void World::EndStep(size_t index) {
  sequencesDirty_ = true;
  SequenceSlot& s = sequences_[index];
  // Taken even from a stopped sequence, so it is never blamed on the next one to end.
  const std::exception_ptr error = s.handle.done() ? Sequence::TakeError() : nullptr;
  if (s.status != SequenceStatus::Stopped) s.status = SequenceStatus::Done;
  if (error) ReportSequenceError(index, error);
}

void World::BeginWaitOf(SequenceSlot& s, const Sequence::promise_type& p) {
  switch (p.wait) {
    case WaitKind::Seconds:
      s.due = time + p.seconds;
      break;
    case WaitKind::RealSeconds:
      s.due = realTime + p.seconds;
      break;
    case WaitKind::EndOfFrame:
      s.waitBeforeRender = phase_ != FramePhase::EndOfFrame && phase_ != FramePhase::Load;
      ++endOfFrameWaiters_;
      break;
    case WaitKind::Sequence:
      s.waitFor = p.waitFor;
      break;
    case WaitKind::NextFrame:
    case WaitKind::None:
      break;
  }
}

void World::ReportSequenceError(size_t index, std::exception_ptr error) {
  Component* owner = sequenceOwners_[index].owner;
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    ReportError(owner, "sequence", e);
  } catch (...) {
    Log::Error(owner->TypeName() + " (sequence): unknown error");
  }
}

bool IsSequenceRunning(SequenceHandle handle) {
  World* w = World::CurrentOrNull();
  return w && w->IsSequenceRunning(handle);
}

ptrdiff_t World::FindSequence(uint32_t id) const {
  auto it = std::lower_bound(sequenceOwners_.begin(), sequenceOwners_.end(), id,
                             [](const SequenceOwner& o, uint32_t v) { return o.id < v; });
  if (it == sequenceOwners_.end() || it->id != id) return -1;
  return it - sequenceOwners_.begin();
}

bool World::IsSequenceRunning(SequenceHandle handle) const {
  const ptrdiff_t i = FindSequence(handle.id);
  if (i < 0) return false;
  const SequenceStatus st = sequences_[i].status;
  return st == SequenceStatus::Running || st == SequenceStatus::Waiting;
}

void World::StopSequence(SequenceHandle handle) {
  const ptrdiff_t i = FindSequence(handle.id);
  if (i < 0) return;
  SequenceSlot& s = sequences_[i];
  if (s.status == SequenceStatus::Done || s.status == SequenceStatus::Stopped) return;
  s.status = SequenceStatus::Stopped;
  sequencesDirty_ = true;
}

bool World::IsDue(const SequenceSlot& s, bool endOfFrame) {
  switch (s.wait) {
    case WaitKind::NextFrame:
      return !endOfFrame && frameCount > s.waitFrame;
    case WaitKind::Seconds:
      return !endOfFrame && frameCount > s.waitFrame && time + kClockEpsilon >= s.due;
    case WaitKind::RealSeconds:
      return !endOfFrame && frameCount > s.waitFrame && realTime + kClockEpsilon >= s.due;
    case WaitKind::EndOfFrame: {
      const bool due = endOfFrame && (frameCount > s.waitFrame || s.waitBeforeRender);
      if (endOfFrame && !due) ++endOfFrameWaiters_;
      return due;
    }
    case WaitKind::Sequence:
      return !endOfFrame && !IsSequenceRunning(SequenceHandle{s.waitFor});
    case WaitKind::None:
      return false;
  }
  return false;
}

void World::ResumeSequences(bool endOfFrame) {
  if (endOfFrame && endOfFrameWaiters_ == 0) return;
  if (endOfFrame) endOfFrameWaiters_ = 0;  // counted again by the waits begun from here on
  // Sequences started during this pass ran their first step already: take the count now.
  const size_t n = sequences_.size();
  for (size_t i = 0; i < n; ++i) {
    const SequenceSlot& s = sequences_[i];
    if (s.status != SequenceStatus::Waiting) continue;
    // Most sequences wait a frame at a time: that test stays inline.
    const bool due = s.wait == WaitKind::NextFrame ? !endOfFrame && frameCount > s.waitFrame
                                                   : IsDue(s, endOfFrame);
    if (due) Resume(i);
  }
  CompactSequences();
}

void World::CompactSequences() {
  if (!sequencesDirty_) return;
  sequencesDirty_ = false;
  size_t kept = 0;
  for (size_t i = 0; i < sequences_.size(); ++i) {
    const SequenceSlot& s = sequences_[i];
    const SequenceOwner& o = sequenceOwners_[i];
    if (s.status == SequenceStatus::Done || s.status == SequenceStatus::Stopped) {
      if (Object::IsLive(o.ownerLife)) std::erase(o.owner->sequences_, o.id);
      endedFrames_.push_back(s.handle);
      continue;
    }
    if (kept != i) {
      sequences_[kept] = s;
      sequenceOwners_[kept] = o;
    }
    ++kept;
  }
  sequences_.resize(kept);
  sequenceOwners_.resize(kept);
  // Frames go once the lists are whole again: their locals' destructors may start or stop
  // sequences.
  std::vector<Sequence::Handle> ended;
  ended.swap(endedFrames_);
  for (Sequence::Handle h : ended) h.destroy();
  ended.clear();
  if (endedFrames_.empty()) endedFrames_.swap(ended);  // keep the capacity for next time
}

// ---------------------------------------------------------------- delayed calls

void World::Invoke(Component* owner, const std::string& name, std::function<void()> fn, float delay,
                   float interval, bool repeating) {
  invocations_.push_back(Invocation{owner, owner->Life(), name, std::move(fn),
                                    time + static_cast<double>(delay), interval, repeating});
}

void World::CancelInvoke(const Component* owner, const std::string* name) {
  for (Invocation& inv : invocations_) {
    if (inv.owner == owner && (!name || inv.name == *name)) inv.cancelled = true;
  }
}

bool World::IsInvoking(const Component* owner, const std::string& name) const {
  for (const Invocation& inv : invocations_) {
    if (inv.owner == owner && !inv.cancelled && inv.name == name && Object::IsLive(inv.ownerLife)) {
      return true;
    }
  }
  return false;
}

void World::RunInvocations() {
  const size_t n = invocations_.size();
  for (size_t i = 0; i < n; ++i) {
    Invocation& inv = invocations_[i];
    if (inv.cancelled || !Object::IsLive(inv.ownerLife) || inv.owner->destroyed_) {
      inv.cancelled = true;
      continue;
    }
    if (time + kClockEpsilon < inv.due || inv.lastRunFrame == frameCount) continue;
    inv.lastRunFrame = frameCount;
    if (inv.repeating) {
      // Due several times this frame: runs once, and the schedule moves past now.
      if (inv.interval > 0) {
        while (inv.due <= time + kClockEpsilon) inv.due += inv.interval;
      }
    } else {
      inv.cancelled = true;
    }
    // The call may schedule more (reallocating the list): call a copy.
    std::function<void()> fn = inv.fn;
    Component* owner = inv.owner;
    Guard(owner, "delayed call", fn);
  }
  std::erase_if(invocations_, [](const Invocation& inv) { return inv.cancelled; });
}

}  // namespace denim
