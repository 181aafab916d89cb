/*
 * Shares one mutex-guarded table of named runs across the process. Each batch keeps the futures it
 * must wait for, and its destructor blocks on them without the lock.
 */
#include "platform/WarmUp.h"

#include <map>
#include <mutex>
#include <system_error>

#include "platform/Threads.h"

namespace denim {

namespace {

struct Pieces {
  std::mutex mutex;
  std::map<std::string, std::shared_future<void>> runs;  // the latest run of each piece
  int threads = 0;
};

Pieces& State() {
  static Pieces pieces;
  return pieces;
}

bool Ready(const std::shared_future<void>& run) {
  return run.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

// Called only once Ready: get() would otherwise block with the table locked.
bool Failed(const std::shared_future<void>& run) {
  try {
    run.get();
    return false;
  } catch (...) {
    return true;
  }
}

}  // namespace

WarmUp::~WarmUp() {
  // wait(), unlike get(), does not rethrow, so a failed piece cannot throw out of the destructor.
  for (const std::shared_future<void>& run : waits_) run.wait();
}

void WarmUp::Begin(const std::string& name, std::function<void()> work) {
  Pieces& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  std::shared_future<void>& run = s.runs[name];
  if (run.valid()) {
    if (!Ready(run)) {
      waits_.push_back(run);
      return;
    }
    if (!Failed(run)) return;
  }
  try {
    run = RunAsync(std::move(work)).share();
  } catch (const std::system_error&) {
    // An invalid future reads as never begun, so a later Begin tries again.
    run = {};
    return;
  }
  ++s.threads;
  waits_.push_back(run);
}

int WarmUp::ThreadsStarted() {
  Pieces& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.threads;
}

}  // namespace denim
