// Callbacks of the service stand-ins (ads, share sheet), delivered on the main thread at the
// frame's fixed point (step 5, after the delayed calls). A callback never runs inside the call
// that posted it: it waits at least for the next frame, and for its delay on the real clock.
// Among those due in one frame, the earlier due runs first; ties keep the order of posting.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace denim {

class World;

class CallbackQueue {
 public:
  CallbackQueue();
  ~CallbackQueue();
  CallbackQueue(const CallbackQueue&) = delete;
  CallbackQueue& operator=(const CallbackQueue&) = delete;

  // Hooks the queue into `world`'s step 5. Once the queue is gone its hook does nothing.
  void Attach(World& world);

  // Runs `fn` at step 5 of a later frame whose real clock is at or past now + `delay` seconds.
  void Post(std::function<void()> fn, double delay = 0);
  // Runs every callback that is due; the frame calls it (tests may too). A callback that
  // throws is logged as an error and the rest still run.
  void Pump();

  // Runs every callback posted so far, due or not (tests without frames).
  void PumpAll();

  size_t Pending() const { return items_.size(); }
  void Clear() { items_.clear(); }

 private:
  void RunDue(int64_t frame, double now);

  struct Item {
    int64_t postedFrame = 0;
    double due = 0;
    uint64_t order = 0;
    std::function<void()> fn;
  };
  std::vector<Item> items_;
  uint64_t nextOrder_ = 0;
  std::shared_ptr<CallbackQueue*> token_;
};

}  // namespace denim
