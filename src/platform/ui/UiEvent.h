// A list of bindings a control calls: a button's press, a slider's value change.
#pragma once

#include <functional>
#include <vector>

namespace denim {

template <class... Args>
class UiEvent {
 public:
  using Listener = std::function<void(Args...)>;

  void AddListener(Listener fn) { listeners_.push_back(std::move(fn)); }
  void RemoveAllListeners() { listeners_.clear(); }
  size_t ListenerCount() const { return listeners_.size(); }
  // A copy: a binding may add bindings while the event runs; the new ones run next time.
  std::vector<Listener> Listeners() const { return listeners_; }
  // Calls every binding in order (an exception stops the rest; the UI system guards each).
  void Invoke(Args... args) const {
    for (const Listener& l : Listeners()) l(args...);
  }

 private:
  std::vector<Listener> listeners_;
};

}  // namespace denim
