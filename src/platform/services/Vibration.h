// The phone's vibration: on at process start; while off nothing buzzes; switching it on gives
// one 20 ms buzz so the player feels the setting. Every buzz is a trace `vibrate` event.
#pragma once

#include <functional>

namespace denim {

class Vibration {
 public:
  // The buzz when vibration is switched on, in milliseconds.
  static constexpr int kSwitchOnMs = 20;

  // Buzzes for `ms` milliseconds when on; nothing when off or for ms <= 0.
  static void Vibrate(int ms);
  // Switching from off to on buzzes once; any other call changes nothing audible.
  static void SetEnabled(bool enabled);
  static bool IsEnabled();
  // Back to the start state (on) without a buzz; for tests.
  static void Reset();

  // Where a buzz goes besides the trace: a device backend plugs in its rumble here (ms).
  // An empty function (the default) means no device.
  static void SetDevice(std::function<void(int)> rumble);
};

}  // namespace denim
