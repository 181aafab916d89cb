// The pausable UI effects: an effect can be started and paused by a scene event.
#pragma once

namespace denim {

class IUiEffect {
 public:
  virtual ~IUiEffect() = default;
  virtual void PauseEffect() = 0;
  virtual void StartEffect() = 0;
};

}  // namespace denim
