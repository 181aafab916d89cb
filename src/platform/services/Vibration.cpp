/*
 * Keeps one process-wide switch and one device callback; Vibrate and an off-to-on switch both end
 * in Buzz, which emits the trace event first and then calls the device if one is set.
 */
#include "platform/services/Vibration.h"

#include <utility>

#include "platform/Trace.h"

namespace denim {

namespace {
struct VibrationState {
  bool enabled = true;
  std::function<void(int)> device;
};

VibrationState& State() {
  static VibrationState s;
  return s;
}

void Buzz(int ms) {
  Trace::Emit("vibrate", {{"ms", ms}});
  if (State().device) State().device(ms);
}
}  // namespace

void Vibration::Vibrate(int ms) {
  if (!State().enabled || ms <= 0) return;
  Buzz(ms);
}

void Vibration::SetEnabled(bool enabled) {
  // Worked out before the flag is overwritten; afterwards a repeated "on" would look the same as a
  // real switch.
  const bool switchedOn = enabled && !State().enabled;
  State().enabled = enabled;
  if (switchedOn) Buzz(kSwitchOnMs);
}

bool Vibration::IsEnabled() {
  return State().enabled;
}

void Vibration::Reset() {
  State().enabled = true;
}

void Vibration::SetDevice(std::function<void(int)> rumble) {
  State().device = std::move(rumble);
}

}  // namespace denim
