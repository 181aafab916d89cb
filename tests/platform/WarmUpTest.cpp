// Pieces made once per process: a batch that finds a piece made starts no thread, one under
// way is waited for and not begun again, one that failed is begun again.
#include "platform/WarmUp.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace denim {
namespace {

// A gate a piece waits at until the test opens it.
class Gate {
 public:
  void Open() {
    std::lock_guard<std::mutex> lock(m_);
    open_ = true;
    cv_.notify_all();
  }
  void Wait() {
    std::unique_lock<std::mutex> lock(m_);
    cv_.wait(lock, [&] { return open_; });
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  bool open_ = false;
};

TEST(WarmUp, APieceMadeIsNotBegunAgainAndStartsNoThread) {
  std::atomic<int> runs{0};
  const int before = WarmUp::ThreadsStarted();
  {
    WarmUp batch;
    batch.Begin("test.made", [&] { ++runs; });
  }
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(WarmUp::ThreadsStarted(), before + 1);
  for (int i = 0; i < 3; ++i) {
    WarmUp batch;
    batch.Begin("test.made", [&] { ++runs; });
  }
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(WarmUp::ThreadsStarted(), before + 1);
}

TEST(WarmUp, ABatchWaitsForAPieceUnderWayWithoutBeginningItAgain) {
  Gate gate;
  std::atomic<int> runs{0};
  std::atomic<bool> done{false};
  const int before = WarmUp::ThreadsStarted();
  auto first = std::make_unique<WarmUp>();
  first->Begin("test.under-way", [&] {
    gate.Wait();
    ++runs;
    done = true;
  });
  // The second batch ends on another thread: it must wait for the first's piece.
  std::atomic<bool> secondEnded{false};
  std::thread second([&] {
    {
      WarmUp batch;
      batch.Begin("test.under-way", [&] { ++runs; });
    }
    EXPECT_TRUE(done);
    secondEnded = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(secondEnded);
  gate.Open();
  second.join();
  first.reset();
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(WarmUp::ThreadsStarted(), before + 1);
}

TEST(WarmUp, APieceThatFailedIsBegunAgainByTheNextBatch) {
  std::atomic<int> runs{0};
  const int before = WarmUp::ThreadsStarted();
  auto work = [&] {
    if (++runs == 1) throw std::runtime_error("no font");
  };
  {
    WarmUp batch;
    batch.Begin("test.failed", work);
  }
  {
    WarmUp batch;
    batch.Begin("test.failed", work);
  }
  {
    WarmUp batch;
    batch.Begin("test.failed", work);
  }
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(WarmUp::ThreadsStarted(), before + 2);
}

}  // namespace
}  // namespace denim
