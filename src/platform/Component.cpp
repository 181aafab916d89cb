/*
 * Passes a component's sequences and delayed calls to the current World, with the component itself
 * as their owner. StopAllSequences also copes with there being no World and then does nothing.
 */
#include "platform/Component.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "platform/World.h"

namespace denim {

Component::~Component() = default;

std::string Component::TypeName() const {
  int status = 0;
  // typeid of *this names the most derived type, so a subclass gets its own name without
  // overriding anything.
  const char* mangled = typeid(*this).name();
  // __cxa_demangle returns a malloc'd buffer, hence std::free as the deleter. If it fails, the
  // mangled name is used.
  std::unique_ptr<char, void (*)(void*)> demangled(
      abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
  std::string name = status == 0 && demangled ? demangled.get() : mangled;
  // Cuts after the last "::", so "denim::SwipeHintImage" becomes "SwipeHintImage".
  const size_t colon = name.rfind("::");
  return colon == std::string::npos ? name : name.substr(colon + 2);
}

SequenceHandle Component::StartSequence(Sequence sequence) {
  return World::Current().StartSequence(this, std::move(sequence));
}

void Component::StopSequence(SequenceHandle handle) {
  World::Current().StopSequence(handle);
}

void Component::StopAllSequences() {
  World* w = World::CurrentOrNull();
  if (!w) return;
  for (uint32_t id : sequences_) w->StopSequence(SequenceHandle{id});
}

void Component::Invoke(const std::string& name, std::function<void()> fn, float delay) {
  World::Current().Invoke(this, name, std::move(fn), delay, 0, false);
}

void Component::InvokeRepeating(const std::string& name, std::function<void()> fn, float delay,
                                float interval) {
  World::Current().Invoke(this, name, std::move(fn), delay, interval, true);
}

void Component::CancelInvoke(const std::string& name) {
  // The name goes by pointer so that the overload below can pass nullptr, meaning no particular
  // name.
  World::Current().CancelInvoke(this, &name);
}

void Component::CancelInvoke() {
  World::Current().CancelInvoke(this, nullptr);
}

bool Component::IsInvoking(const std::string& name) const {
  return World::Current().IsInvoking(this, name);
}

}  // namespace denim
