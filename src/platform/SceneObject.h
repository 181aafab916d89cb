// A node of the scene graph: a name, a tag, an own active flag, a Transform and components.
// Created and owned by the World; game code keeps Ref<SceneObject>, never raw pointers,
// across frames.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/Object.h"
#include "platform/Transform.h"

namespace denim {

class Component;
class World;

class SceneObject : public Object {
 public:
  std::string name;
  std::string tag = "Untagged";

  Transform* transform() { return &transform_; }
  const Transform* transform() const { return &transform_; }

  bool activeSelf() const { return activeSelf_; }
  // True when this object and all its parents are active.
  bool activeInHierarchy() const { return activeInHierarchy_; }
  // Runs OnEnable/OnDisable (and a first Awake) down the hierarchy as the state changes.
  void SetActive(bool active);
  bool IsMarkedForDestroy() const { return destroyed_; }

  // Adds a component: on an active object its Awake and OnEnable run at once (at the end of
  // the build when a scene or template is being built), on an inactive one when it is first
  // activated.
  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    Attach(std::move(c), HookMaskOf<T>());
    return raw;
  }

  template <class T>
  T* GetComponent() const {
    for (const auto& c : components_) {
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    }
    return nullptr;
  }
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

  const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

 private:
  friend class World;
  explicit SceneObject(std::string n) : name(std::move(n)), transform_(this) {}
  void Attach(std::unique_ptr<Component> c, uint8_t hookMask);

  // Which per-frame hooks T overrides: the frame only calls those. A hook T does not
  // override names Component's own member, so its pointer type is Component's.
  template <class T>
  static constexpr uint8_t HookMaskOf();

  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool destroyed_ = false;
  bool survivesLoad_ = false;
};

enum HookBits : uint8_t { kHookUpdate = 1, kHookLateUpdate = 2, kHookFixedUpdate = 4 };

template <class T>
constexpr uint8_t SceneObject::HookMaskOf() {
  using Base = void (Component::*)();
  uint8_t mask = 0;
  if (!std::is_same_v<decltype(&T::Update), Base>) mask |= kHookUpdate;
  if (!std::is_same_v<decltype(&T::LateUpdate), Base>) mask |= kHookLateUpdate;
  if (!std::is_same_v<decltype(&T::FixedUpdate), Base>) mask |= kHookFixedUpdate;
  return mask;
}

template <class T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return nullptr;
  if (T* t = GetComponent<T>()) return t;
  for (Transform* c : transform_.Children()) {
    if (T* t = c->gameObject()->GetComponentInChildren<T>(includeInactive)) return t;
  }
  return nullptr;
}

template <class T>
std::vector<T*> SceneObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  if (!includeInactive && !activeInHierarchy_) return out;
  for (const auto& c : components_) {
    if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  }
  for (Transform* child : transform_.Children()) {
    auto more = child->gameObject()->GetComponentsInChildren<T>(includeInactive);
    out.insert(out.end(), more.begin(), more.end());
  }
  return out;
}

}  // namespace denim
