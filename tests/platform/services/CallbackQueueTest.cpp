/*
 * Checks a queue that holds posted callbacks and runs them as the world steps, not inside Post.
 * Attach ties it to a world, and from then on World::Step pumps it. A callback posted during a
 * pump waits for the next frame.
 */
#include "platform/services/CallbackQueue.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/World.h"
#include "support/FileTestSupport.h"

namespace denim {
namespace {

constexpr double kDt = 1.0 / 60.0;

TEST(CallbackQueueTest, WaitsForALaterFrameAndItsDelayInDueOrder) {
  World world;
  CallbackQueue queue;
  queue.Attach(world);
  std::vector<std::string> ran;
  queue.Post([&] { ran.push_back("late"); }, 0.05);
  queue.Post([&] { ran.push_back("first"); });
  queue.Post([&] {
    ran.push_back("second");
    queue.Post([&] { ran.push_back("posted while pumping"); });
  });
  EXPECT_TRUE(ran.empty());
  world.Step(kDt);
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));
  world.Step(kDt);
  EXPECT_EQ(ran.back(), "posted while pumping");
  // At 1/60 s a frame, the 0.05 s delay falls right on the third step, so a fourth keeps rounding
  // from deciding the result.
  world.Step(kDt);
  world.Step(kDt);
  EXPECT_EQ(ran.back(), "late");
  EXPECT_EQ(queue.Pending(), 0u);
}

TEST(CallbackQueueTest, AThrowingCallbackIsLoggedAndTheOthersRun) {
  test::TraceCapture trace;
  World world;
  CallbackQueue queue;
  queue.Attach(world);
  int ran = 0;
  // The thrower is posted first, so the second callback runs only if the pump carries on after the
  // exception.
  queue.Post([] { throw std::runtime_error("broken handler"); });
  queue.Post([&] { ++ran; });
  world.Step(kDt);
  EXPECT_EQ(ran, 1);
  const auto errors = Trace::Events("error");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0]["text"].get<std::string>().find("broken handler"), std::string::npos);
}

TEST(CallbackQueueTest, AQueueThatDiedLeavesItsWorldAlone) {
  World world;
  auto queue = std::make_unique<CallbackQueue>();
  queue->Attach(world);
  bool ran = false;
  queue->Post([&] { ran = true; });
  queue.reset();
  world.Step(kDt);
  EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace denim
