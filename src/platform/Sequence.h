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

// Names a started sequence; stays valid (and reads as ended) after the sequence is gone.
struct SequenceHandle {
  uint32_t id = 0;
  bool IsValid() const { return id != 0; }
  friend bool operator==(SequenceHandle, SequenceHandle) = default;
};

class Sequence {
 public:
  struct promise_type {
    // What the step that just ran waits for; the scheduler reads it when the step returns.
    // Kept to a few bytes: the promise sits in the frame, and a small frame is a cheap resume.
    WaitKind wait = WaitKind::None;
    union {
      float seconds = 0;  // of a Seconds or RealSeconds wait
      uint32_t waitFor;   // the sequence a Sequence wait is for
    };

    Sequence get_return_object() {
      return Sequence(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    // The scheduler takes the error as soon as the step returns.
    void unhandled_exception() { KeepError(std::current_exception()); }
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

  // The error of the sequence whose step just ended by throwing; empty when there is none.
  // Steps nest (a step may start a sequence), and each is taken when its step returns.
  static void KeepError(std::exception_ptr error);
  static std::exception_ptr TakeError();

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

// Notes the wait of the sequence being suspended: a few stores into its own frame, which the
// step has in cache. The scheduler turns it into a due frame or time when the step returns.
inline void BeginWait(Sequence::promise_type& p, WaitKind kind, float seconds) {
  p.wait = kind;
  p.seconds = seconds;
}
inline void BeginWait(Sequence::promise_type& p, SequenceHandle other) {
  p.wait = WaitKind::Sequence;
  p.waitFor = other.id;
}
bool IsSequenceRunning(SequenceHandle handle);

template <WaitKind K>
struct TimedWait {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) const { BeginWait(h.promise(), K, seconds); }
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
    void await_suspend(Sequence::Handle h) const { BeginWait(h.promise(), other); }
    void await_resume() const noexcept {}
  };
  return Awaiter{other};
}

}  // namespace denim
