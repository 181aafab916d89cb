/*
 * Finger events are queued as they arrive and turned into per-frame touches by BeginFrame, which
 * drops the touches that finished last frame, resets the rest and then applies the queue in order.
 * An event that cannot share a frame with an earlier phase of its finger stops the draining and
 * stays queued with all behind it. The queries read the resulting list, so what they return
 * changes only at BeginFrame or Reset.
 */
#include "platform/Input.h"

#include <algorithm>
#include <deque>

namespace denim {

namespace {
using EventKind = FingerAction;
struct FingerEvent {
  EventKind kind;
  int finger;
  Vec2 position;
};

struct InputState {
  std::deque<FingerEvent> queue;
  std::vector<Touch> touches;
  std::function<bool(Vec2)> overUi;
  std::function<void(FingerAction, int, Vec2)> listener;
};

InputState& State() {
  static InputState s;
  return s;
}

Touch* Find(std::vector<Touch>& touches, int finger) {
  for (Touch& t : touches) {
    if (t.fingerId == finger) return &t;
  }
  return nullptr;
}

// Applies one event; false when it must wait for the next frame (a finger that went down
// this frame is lifted the next, so every touch shows a Began and an Ended phase).
bool Apply(std::vector<Touch>& touches, const FingerEvent& e) {
  Touch* t = Find(touches, e.finger);
  switch (e.kind) {
    case EventKind::Down:
      // A repeated Down for a finger still held is dropped; one for a finger that ended this frame
      // waits until BeginFrame has erased the old touch.
      if (t) return t->phase != TouchPhase::Ended && t->phase != TouchPhase::Canceled;
      touches.push_back(Touch{e.finger, e.position, {0, 0}, TouchPhase::Began});
      return true;
    case EventKind::Move:
      if (!t || t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled) return true;
      if (e.position == t->position) return true;
      t->deltaPosition += e.position - t->position;
      t->position = e.position;
      // Began outlasts moves in its frame: Down at (10, 10) and Move to (14, 10) give Began at
      // (14, 10) with delta (4, 0).
      if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
      return true;
    case EventKind::Up:
    case EventKind::Cancel:
      if (!t) return true;
      if (t->phase == TouchPhase::Began) return false;
      // The delta must be taken before the position is overwritten. A Cancel carries no real
      // position, so it leaves both alone.
      if (e.kind == EventKind::Up) t->deltaPosition += e.position - t->position;
      if (e.kind == EventKind::Up) t->position = e.position;
      t->phase = e.kind == EventKind::Up ? TouchPhase::Ended : TouchPhase::Canceled;
      return true;
  }
  return true;
}

void Feed(EventKind kind, int finger, Vec2 position) {
  InputState& s = State();
  s.queue.push_back({kind, finger, position});
  if (s.listener) s.listener(kind, finger, position);
}
}  // namespace

void Input::FingerDown(int f, Vec2 p) {
  Feed(EventKind::Down, f, p);
}
void Input::FingerMove(int f, Vec2 p) {
  Feed(EventKind::Move, f, p);
}
void Input::FingerUp(int f, Vec2 p) {
  Feed(EventKind::Up, f, p);
}
void Input::FingerCancel(int f) {
  Feed(EventKind::Cancel, f, {});
}

void Input::SetFeedListener(std::function<void(FingerAction, int, Vec2)> f) {
  State().listener = std::move(f);
}

void Input::Reset() {
  State().queue.clear();
  State().touches.clear();
}

void Input::BeginFrame() {
  InputState& s = State();
  std::erase_if(s.touches, [](const Touch& t) {
    return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
  });
  // Must precede the queue: a touch left at Began would hold back its Up forever.
  for (Touch& t : s.touches) {
    t.phase = TouchPhase::Stationary;
    t.deltaPosition = {0, 0};
  }
  while (!s.queue.empty()) {
    // Stopping here, not skipping, keeps events in order across fingers, so one waiting finger
    // delays the others too.
    if (!Apply(s.touches, s.queue.front())) break;
    s.queue.pop_front();
  }
}

int Input::touchCount() {
  return static_cast<int>(State().touches.size());
}

Touch Input::GetTouch(int index) {
  const auto& t = State().touches;
  if (index < 0 || index >= static_cast<int>(t.size())) return Touch{};
  return t[static_cast<size_t>(index)];
}

const Touch* Input::FindTouch(int fingerId) {
  // Points into the touch list, so it must not be kept past the next BeginFrame or Reset.
  return Find(State().touches, fingerId);
}

const std::vector<Touch>& Input::Touches() {
  return State().touches;
}

bool Input::IsPointerOverUI(int fingerId) {
  const InputState& s = State();
  const Touch* t = Find(const_cast<std::vector<Touch>&>(s.touches), fingerId);
  if (!t || !s.overUi) return false;
  return s.overUi(t->position);
}

void Input::SetPointerOverUiTest(std::function<bool(Vec2)> test) {
  State().overUi = std::move(test);
}

}  // namespace denim
