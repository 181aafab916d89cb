// Pieces of work made once per process on threads of their own while the caller does
// something else (a scene's sounds and pictures while it is built). A piece is named; asked
// for again, it is waited for while under way and left alone once made, so a batch that finds
// everything made starts no thread. A piece that failed is begun again by the next batch (and
// fails again where its result is asked for, with its message).
#pragma once

#include <functional>
#include <future>
#include <string>
#include <vector>

namespace denim {

class WarmUp {
 public:
  WarmUp() = default;
  // Waits for every piece this batch began or found under way.
  ~WarmUp();
  WarmUp(const WarmUp&) = delete;
  WarmUp& operator=(const WarmUp&) = delete;

  // Begins `work` on a thread of its own unless piece `name` is made or under way. With no
  // thread to be had it starts nothing: whoever needs the piece makes it when it asks.
  void Begin(const std::string& name, std::function<void()> work);

  // Threads begun by every batch of this process so far.
  static int ThreadsStarted();

 private:
  std::vector<std::shared_future<void>> waits_;
};

}  // namespace denim
