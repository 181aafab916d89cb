// Ref<T>: a weak reference to an Object that reads as dead once its target is destroyed.
// Game code keeps every reference that can die as a Ref; dereferencing a dead one throws a
// ContentError (a missing reference is an authoring error), so it is never a crash.
#pragma once

#include <cstddef>
#include <string>
#include <type_traits>

#include "platform/ContentError.h"
#include "platform/Object.h"

namespace denim {

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) : ptr_(target) {
    if (target) life_ = static_cast<const Object*>(target)->Life();
  }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) : Ref(other.Get()) {}

  // The target, or nullptr once it died.
  T* Get() const { return ptr_ && Object::IsLive(life_) ? ptr_ : nullptr; }
  explicit operator bool() const { return Get() != nullptr; }
  T* operator->() const { return Live(); }
  T& operator*() const { return *Live(); }
  // The target; throws a ContentError when it is missing or died.
  T* Live() const {
    T* p = Get();
    if (!p) throw ContentError(ptr_ ? "reference to a destroyed object" : "missing reference");
    return p;
  }

  friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
  friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }
  friend bool operator==(const Ref& a, std::nullptr_t) { return a.Get() == nullptr; }

 private:
  T* ptr_ = nullptr;
  LifeId life_;
};

}  // namespace denim
