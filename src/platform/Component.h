// The base of every behaviour. Every lifecycle hook is optional; the World calls them in the
// order of the frame (see World.h). A component owns only its own fields.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/Object.h"
#include "platform/SceneObject.h"
#include "platform/Sequence.h"

namespace denim {

class alignas(32) Component : public Object {
 public:
  ~Component() override;

  // When created (or first activated, for a component on an inactive object).
  virtual void Awake() {}
  // Each time it becomes enabled on an active object.
  virtual void OnEnable() {}
  // Before its first Update.
  virtual void Start() {}
  virtual void Update() {}
  // Every frame after all per-frame work (updates, sequences, delayed calls, tweens).
  virtual void LateUpdate() {}
  // Every physics step (0.02 s of game time).
  virtual void FixedUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

  SceneObject* gameObject() const { return owner_; }
  Transform* transform() const { return owner_->transform(); }
  template <class T>
  T* GetComponent() const {
    return owner_->GetComponent<T>();
  }

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool isActiveAndEnabled() const { return enabled_ && owner_->activeInHierarchy() && !destroyed_; }

  // The type's name without namespace, for log lines.
  std::string TypeName() const;

  // Runs `sequence` up to its first wait inside this call. On an inactive object the
  // sequence is not started (a warning is logged) and the handle reads as ended.
  SequenceHandle StartSequence(Sequence sequence);
  void StopSequence(SequenceHandle handle);
  void StopAllSequences();

  // Delayed calls of one of this component's operations, known by name, on the game clock.
  // They go on while the object is inactive and end when it is destroyed.
  void Invoke(const std::string& name, std::function<void()> fn, float delay);
  void InvokeRepeating(const std::string& name, std::function<void()> fn, float delay,
                       float interval);
  void CancelInvoke(const std::string& name);
  void CancelInvoke();
  bool IsInvoking(const std::string& name) const;

 private:
  friend class World;
  friend class SceneObject;

  // Read by every dispatch, so they sit right after the vtable pointer and Object's life id:
  // with the class's 32-byte alignment all three share one cache line, and the test before a
  // call costs no miss of its own.
  bool enabled_ = true;
  bool started_ = false;
  bool destroyed_ = false;
  bool ownerActive_ = true;  // mirrors the object's activeInHierarchy
  bool awoken_ = false;
  bool enabledCalled_ = false;  // OnEnable ran and OnDisable has not since
  uint8_t hookMask_ = 0;
  SceneObject* owner_ = nullptr;
  // Places in the World's lists, so leaving them is O(1).
  uint32_t dispatchIndex_ = 0;
  uint32_t startIndex_ = 0;            // in the start list, while not started
  uint32_t hookIndex_[3] = {0, 0, 0};  // in the Update, LateUpdate, FixedUpdate lists
  std::vector<uint32_t> sequences_;
};

}  // namespace denim
