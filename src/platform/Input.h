// Touches for the frame. The backend (SDL, or the headless script) feeds finger events
// between frames; step 2 of the frame turns them into one phase per finger. Positions are
// screen pixels with the origin at the bottom-left.
#pragma once

#include <functional>
#include <vector>

#include "platform/Math.h"

namespace denim {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };
enum class FingerAction { Down, Move, Up, Cancel };

struct Touch {
  int fingerId = 0;
  Vec2 position{0, 0};
  Vec2 deltaPosition{0, 0};
  TouchPhase phase = TouchPhase::Began;
};

class Input {
 public:
  // Fed by the backend or the script runner, between frames.
  static void FingerDown(int finger, Vec2 position);
  static void FingerMove(int finger, Vec2 position);
  static void FingerUp(int finger, Vec2 position);
  static void FingerCancel(int finger);
  // Forgets every touch and queued event (a new run, a test).
  static void Reset();
  // Sees every finger event as it is fed, whoever feeds it (a recorder of the session's input);
  // an empty function stops it. Reset keeps it.
  static void SetFeedListener(std::function<void(FingerAction, int finger, Vec2 position)> f);

  // Step 2 of the frame.
  static void BeginFrame();

  static int touchCount();
  static Touch GetTouch(int index);
  // This frame's touch of a finger, or nullptr.
  static const Touch* FindTouch(int fingerId);
  static const std::vector<Touch>& Touches();

  // True while that finger is over a UI element that takes pointer hits.
  static bool IsPointerOverUI(int fingerId);
  // The UI overlay installs the hit test.
  static void SetPointerOverUiTest(std::function<bool(Vec2)> test);
};

}  // namespace denim
