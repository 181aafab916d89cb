// The engine pieces a run hangs on its World: the renderer's frame hook, the UI overlay (input,
// drawing, control lookup, visibility trace), UI-space particles placed by their canvas, and
// the memory a replaced scene freed handed back after each load.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Math.h"

namespace denim {

class Renderer;
class UiSystem;
class World;

class EngineSession {
 public:
  EngineSession();
  ~EngineSession();
  EngineSession(const EngineSession&) = delete;
  EngineSession& operator=(const EngineSession&) = delete;

  // `renderer` may be null (no drawing: --list-controls, logic-only runs).
  void Attach(World& world, Renderer* renderer);
  std::optional<Vec2> LocateControl(const std::string& name) const;
  // Seconds until that shown control takes a press (a control ignores presses for a moment
  // after it appears); nullopt when none is shown.
  std::optional<double> SecondsUntilPressable(const std::string& name) const;
  std::vector<std::string> ControlNames() const;

 private:
  std::unique_ptr<UiSystem> ui_;
};

}  // namespace denim
