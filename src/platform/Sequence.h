// Timed sequences: C++20 coroutines owned by a component, stepped by the frame loop.
//
//   Sequence Walk() { co_await Seconds{0.3f}; ...; co_await NextFrame{}; }
//   SequenceHandle h = StartSequence(Walk());   // runs up to the first wait, inside the call
//
// States are explicit: Running (inside a step), Waiting (suspended on one wait), Done (ran to
// its end) and Stopped (by handle, or because its owner was deactivated or destroyed). A
// stopped sequence never resumes. Every wait resumes no earlier than the next frame, except
// EndOfFrame, which resumes after this frame's render when asked for before it.
#pragma once

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>

#include "platform/Object.h"

namespace denim {

class Component;

enum class WaitKind : uint8_t { None, NextFrame, Seconds, RealSeconds, EndOfFrame, Sequence };
enum class SequenceStatus : uint8_t { Running, Waiting, Done, Stopped };

struct SequenceState;

// Names a started sequence; stays valid (and reads as ended) after the sequence is gone.
struct SequenceHandle {
  uint32_t id = 0;
  bool IsValid() const { return id != 0; }
  friend bool operator==(SequenceHandle, SequenceHandle) = default;
};

class Sequence {
 public:
  struct promise_type {
    SequenceState* state = nullptr;
    std::exception_ptr error;

    Sequence get_return_object() {
      return Sequence(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
    // Frames come from a pool, so the frames of many sequences sit close in memory.
    static void* operator new(size_t size);
    static void operator delete(void* p, size_t size) noexcept;
  };
  using Handle = std::coroutine_handle<promise_type>;

  Sequence(Sequence&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
  Sequence& operator=(Sequence&&) = delete;
  Sequence(const Sequence&) = delete;
  ~Sequence() {
    if (handle_) handle_.destroy();
  }

  // Hands the coroutine to the scheduler.
  Handle Release() {
    Handle h = handle_;
    handle_ = nullptr;
    return h;
  }

 private:
  explicit Sequence(Handle h) : handle_(h) {}
  Handle handle_;
};

class World;

struct SequenceState {
  World* world = nullptr;
  uint32_t id = 0;
  Component* owner = nullptr;
  LifeId ownerLife;
  Sequence::Handle handle;
  SequenceStatus status = SequenceStatus::Running;
  WaitKind wait = WaitKind::None;
  double due = 0;                 // clock value at which a Seconds/RealSeconds wait ends
  double clock = 0;               // the game and real clocks when this step began
  double realClock = 0;
  int64_t waitFrame = 0;          // frame in which the wait began
  bool waitBeforeRender = false;  // an EndOfFrame wait asked for before this frame's render
  uint32_t waitFor = 0;           // the sequence a Sequence wait is for
};

// Fills in the wait of the sequence being suspended. The scheduler stamped the step's frame and
// clocks on the state before resuming it, so this stays a few stores on the hot path.
inline void BeginWait(SequenceState* s, WaitKind kind, double seconds = 0, uint32_t waitFor = 0) {
  s->wait = kind;
  s->waitFor = waitFor;
  s->due = (kind == WaitKind::RealSeconds ? s->realClock : s->clock) + seconds;
}
bool IsSequenceRunning(SequenceHandle handle);

template <WaitKind K>
struct TimedWait {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) const { BeginWait(h.promise().state, K, seconds); }
  void await_resume() const noexcept {}
  float seconds = 0;
};

struct NextFrame : TimedWait<WaitKind::NextFrame> {};
struct EndOfFrame : TimedWait<WaitKind::EndOfFrame> {};
// Seconds of the game clock.
struct Seconds : TimedWait<WaitKind::Seconds> {
  explicit Seconds(float s) { seconds = s; }
};
// Seconds of the real clock, which the time scale does not touch.
struct RealSeconds : TimedWait<WaitKind::RealSeconds> {
  explicit RealSeconds(float s) { seconds = s; }
};

// co_await handle: waits until another sequence has ended.
inline auto operator co_await(SequenceHandle other) {
  struct Awaiter {
    SequenceHandle other;
    bool await_ready() const { return !IsSequenceRunning(other); }
    void await_suspend(Sequence::Handle h) const {
      BeginWait(h.promise().state, WaitKind::Sequence, 0, other.id);
    }
    void await_resume() const noexcept {}
  };
  return Awaiter{other};
}

}  // namespace denim
