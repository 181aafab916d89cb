// Base of everything a Ref can point at: scene objects, their transforms and components.
// Each live object holds a slot in the life table; destroying it bumps the slot's
// generation, so every Ref to it reads as dead from then on, and is never dereferenced.
#pragma once

#include <cstdint>
#include <string>

namespace denim {

struct LifeId {
  uint32_t slot = 0;
  uint32_t generation = 0;  // 0 never names a live object
};

class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  LifeId Life() const { return life_; }
  static bool IsLive(LifeId id);

 private:
  LifeId life_;
};

}  // namespace denim
