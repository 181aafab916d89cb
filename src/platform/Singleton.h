// The four ways a game singleton registers itself in its static `instance` Ref.
#pragma once

#include <string>

#include "platform/Log.h"
#include "platform/Ref.h"
#include "platform/World.h"

namespace denim {

enum class SingletonRule {
  DestroyDuplicate,  // a second copy destroys its own scene object
  KeepFirst,         // the first registers; later copies are left alone
  LogDuplicate,      // the first registers; a second logs a line
  Overwrite,         // stores itself without a check
};

// Returns whether `self` is now the registered one. `survive` marks a registered one to
// survive scene loads. `duplicateLine` is the line a LogDuplicate second copy logs.
template <class T>
bool RegisterSingleton(Ref<T>& instance, T* self, SingletonRule rule, bool survive = false,
                       const std::string& duplicateLine = "") {
  const bool taken = instance && instance.Get() != self;
  if (taken) {
    if (rule == SingletonRule::DestroyDuplicate) {
      Destroy(self->gameObject());
      return false;
    }
    if (rule == SingletonRule::KeepFirst) return false;
    if (rule == SingletonRule::LogDuplicate) {
      Log::Line(duplicateLine);
      return false;
    }
  }
  instance = Ref<T>(self);
  if (survive) DontDestroyOnLoad(self->gameObject());
  return true;
}

}  // namespace denim
