/*
 * Keeps posted callbacks in one list and, on each pump, moves the due ones out, sorts them and
 * runs them. The frame number and clock come from the current World, or are 0 without one.
 */
#include "platform/services/CallbackQueue.h"

#include <algorithm>
#include <exception>

#include "platform/Log.h"
#include "platform/World.h"

namespace denim {

namespace {
// The clock sums frame times: 30 frames of 1/60 s must count as 0.5 s.
constexpr double kClockEpsilon = 1e-6;

int64_t FrameNow() {
  const World* w = World::CurrentOrNull();
  return w ? w->frameCount : 0;
}

double ClockNow() {
  const World* w = World::CurrentOrNull();
  return w ? w->realTime : 0;
}
}  // namespace

CallbackQueue::CallbackQueue() : token_(std::make_shared<CallbackQueue*>(this)) {}

CallbackQueue::~CallbackQueue() {
  *token_ = nullptr;
}

void CallbackQueue::Attach(World& world) {
  std::weak_ptr<CallbackQueue*> weak = token_;
  // The hook can outlive the queue, so it holds only a weak token, which no longer leads to the
  // queue once that is destroyed.
  world.hooks.callbacks.push_back([weak] {
    if (auto t = weak.lock(); t && *t) (*t)->Pump();
  });
}

void CallbackQueue::Post(std::function<void()> fn, double delay) {
  items_.push_back(
      Item{FrameNow(), ClockNow() + std::max(0.0, delay), nextOrder_++, std::move(fn)});
}

void CallbackQueue::Pump() {
  RunDue(FrameNow(), ClockNow() + kClockEpsilon);
}

void CallbackQueue::PumpAll() {
  RunDue(INT64_MAX, 1e300);
}

void CallbackQueue::RunDue(int64_t frame, double now) {
  std::vector<Item> due;
  auto split = std::stable_partition(items_.begin(), items_.end(), [&](const Item& i) {
    // Both tests must pass: posted in frame 10 at 2.0 s with delay 0.5, an item waits for frame 11
    // or later and a clock of 2.5 s.
    return !(i.postedFrame < frame && i.due <= now);
  });
  due.assign(std::make_move_iterator(split), std::make_move_iterator(items_.end()));
  items_.erase(split, items_.end());
  std::sort(due.begin(), due.end(), [](const Item& a, const Item& b) {
    return a.due != b.due ? a.due < b.due : a.order < b.order;
  });
  // Callbacks may post more; those wait for a later frame.
  for (Item& i : due) {
    try {
      i.fn();
    } catch (const std::exception& e) {
      Log::Error(std::string("a service callback failed: ") + e.what());
    }
  }
}

}  // namespace denim
