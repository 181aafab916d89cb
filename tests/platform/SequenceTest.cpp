/*
 * Drives coroutine sequences and delayed calls through a world stepped by hand, and checks on
 * which frame they resume, what ends them and how their errors are logged. A Stepper component
 * supplies the coroutines, which append words to its log at each stage. The tests start them on
 * it, advance the world a counted number of frames, then compare the log, the handles or the
 * world's sequence count. Errors and warnings are read back from a trace held in memory, which is
 * opened before each test and closed after it.
 */
#include "platform/Sequence.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/Trace.h"
#include "platform/World.h"

namespace denim {
namespace {

constexpr double kDt = 1.0 / 60.0;

// Records the frame and clock at which each step of its sequences ran.
class Stepper : public Component {
 public:
  std::vector<std::string> log;
  double resumedAt = -1;
  // Stays -1 until WaitSeconds gets past its wait, so -1 after stepping means it never resumed.
  int64_t resumedFrame = -1;

  Sequence WaitSeconds(float s) {
    log.push_back("begin");
    co_await Seconds{s};
    resumedAt = World::Current().time;
    resumedFrame = World::Current().frameCount;
    log.push_back("end");
  }
  Sequence WaitReal(float s) {
    co_await RealSeconds{s};
    log.push_back("real");
  }
  // The game's shape of animation: add the frame time, blend, wait a frame.
  Sequence Loop(float duration) {
    float t = 0;
    while (t < duration) {
      co_await NextFrame{};
      t += Time::deltaTime();
      log.push_back("phase");
    }
    log.push_back("done");
  }
  Sequence Forever() {
    while (true) {
      co_await NextFrame{};
      log.push_back("tick");
    }
  }
  Sequence WaitFor(SequenceHandle other) {
    co_await other;
    log.push_back("after other");
  }
  Sequence Throws() {
    co_await NextFrame{};
    throw ContentError("empty denimSprites");
  }
  // Takes a pointer because the handle exists only once StartSequence has returned. The first wait
  // delays the read until the caller has stored it.
  Sequence StopsItselfThenThrows(SequenceHandle* self) {
    co_await NextFrame{};
    StopSequence(*self);
    throw ContentError("stopped, then failed");
  }
  // Starts enough sequences inside one step to move the scheduler's lists.
  Sequence Spawner(int count) {
    // Without this wait the starts would run inside the test's own StartSequence call, not while
    // the world is stepping its sequences.
    co_await NextFrame{};
    for (int i = 0; i < count; ++i) StartSequence(Loop(0.05f));
    co_await NextFrame{};
    log.push_back("spawner");
  }
};

class SequenceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Trace::CaptureToMemory();
    s = world.CreateObject("stepper")->AddComponent<Stepper>();
  }
  void TearDown() override { Trace::Close(); }
  void Frames(int n, double dt = kDt) {
    for (int i = 0; i < n; ++i) world.Step(dt);
  }

  World world;
  Stepper* s = nullptr;
};

TEST_F(SequenceTest, FirstStepRunsInsideTheStartCall) {
  s->StartSequence(s->WaitSeconds(1));
  EXPECT_EQ(s->log, std::vector<std::string>{"begin"});
}

TEST_F(SequenceTest, SecondsWaitResumesOnFirstFrameAtOrPastItsTime) {
  s->StartSequence(s->WaitSeconds(2.5f));
  Frames(149);
  EXPECT_EQ(s->resumedFrame, -1);
  Frames(1);
  EXPECT_EQ(s->resumedFrame, 150);  // 150 frames of 1/60 s are 2.5 s
  EXPECT_NEAR(s->resumedAt, 2.5, 1e-9);
}

TEST_F(SequenceTest, OddWaitResumesOnTheFrameThatPassesIt) {
  // 0.3f widened to double is slightly above 0.3, while 12 * 0.025 is about 0.3. Expecting frame
  // 12 therefore also checks that rounding does not push the resume to frame 13.
  s->StartSequence(s->WaitSeconds(0.3f));
  Frames(30, 0.025);  // 0.3 s is reached on the 12th frame
  EXPECT_EQ(s->resumedFrame, 12);
}

TEST_F(SequenceTest, LongFrameEndsAShortLoopAfterOneFrame) {
  s->StartSequence(s->Loop(0.5f));
  Frames(1, 0.6);
  EXPECT_EQ(s->log, (std::vector<std::string>{"phase", "done"}));
}

TEST_F(SequenceTest, DeactivatedOwnerNeverResumesItsSequenceAlsoAfterReactivation) {
  s->StartSequence(s->WaitSeconds(0.1f));
  s->StartSequence(s->Forever());
  Frames(2);
  s->gameObject()->SetActive(false);
  // The 0.1 s wait would have ended on frame 6, well within these frames. The two ticks counted
  // below date from before the deactivation.
  Frames(20);
  s->gameObject()->SetActive(true);
  Frames(20);
  EXPECT_EQ(s->resumedFrame, -1);
  EXPECT_EQ(std::count(s->log.begin(), s->log.end(), "tick"), 2);
  EXPECT_EQ(world.SequenceCount(), 0u);
}

TEST_F(SequenceTest, DeactivatingTheObjectOfADisabledComponentEndsItsSequences) {
  s->StartSequence(s->Forever());
  s->SetEnabled(false);  // a disabled component's sequences go on...
  Frames(2);
  s->gameObject()->SetActive(false);  // ...until its object is deactivated
  // Both switches are turned back on, so a sequence that was merely paused would tick again and
  // raise the count above 2.
  s->SetEnabled(true);
  s->gameObject()->SetActive(true);
  Frames(3);
  EXPECT_EQ(std::count(s->log.begin(), s->log.end(), "tick"), 2);
  EXPECT_EQ(world.SequenceCount(), 0u);
}

TEST_F(SequenceTest, DestroyedOwnerEndsItsSequences) {
  s->StartSequence(s->Forever());
  Frames(1);
  world.Destroy(s->gameObject());
  Frames(3);
  EXPECT_EQ(world.SequenceCount(), 0u);
}

TEST_F(SequenceTest, StopByHandleEndsOnlyThatSequence) {
  SequenceHandle forever = s->StartSequence(s->Forever());
  SequenceHandle timed = s->StartSequence(s->WaitSeconds(0.05f));
  Frames(1);
  s->StopSequence(forever);
  EXPECT_FALSE(world.IsSequenceRunning(forever));
  EXPECT_TRUE(world.IsSequenceRunning(timed));
  // Six frames in all pass the 0.05 s wait, which needs about three, so "end" shows the other
  // sequence was left alone.
  Frames(5);
  EXPECT_EQ(std::count(s->log.begin(), s->log.end(), "tick"), 1);
  EXPECT_EQ(s->log.back(), "end");
}

TEST_F(SequenceTest, WaitingForAnotherSequenceResumesWhenItEnds) {
  SequenceHandle timed = s->StartSequence(s->WaitSeconds(0.1f));
  s->StartSequence(s->WaitFor(timed));
  Frames(5);
  EXPECT_EQ(s->log, (std::vector<std::string>{"begin"}));
  // The wait ends around frame 6. The second frame leaves room for the waiter to resume in the
  // same frame or the next.
  Frames(2);
  EXPECT_EQ(s->log, (std::vector<std::string>{"begin", "end", "after other"}));
  // Waiting for a sequence that already ended does not wait at all.
  s->StartSequence(s->WaitFor(timed));
  EXPECT_EQ(s->log.back(), "after other");
  // The last log entry was already "after other", so only the count of 2 proves that the new
  // waiter ran, and did so without a frame being stepped.
  EXPECT_EQ(std::count(s->log.begin(), s->log.end(), "after other"), 2);
}

TEST_F(SequenceTest, RealSecondsFollowTheRealClockNotTheTimeScale) {
  // At half speed, 0.5 s of real time takes 30 frames of 1/60 s, but 0.5 s of game time takes 60.
  // Each check comes one frame after the wait is due.
  world.timeScale = 0.5f;
  s->StartSequence(s->WaitReal(0.5f));
  s->StartSequence(s->WaitSeconds(0.5f));
  Frames(31);
  EXPECT_EQ(s->log.back(), "real");
  Frames(30);
  EXPECT_EQ(s->log.back(), "end");
}

TEST_F(SequenceTest, ErrorInASequenceIsLoggedAndEndsIt) {
  s->StartSequence(s->Throws());
  // The throw happens in the first frame. The second shows that the ended sequence does not report
  // its error again.
  Frames(2);
  auto errors = Trace::Events("error");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0]["text"], "Stepper on stepper (sequence): empty denimSprites");
  EXPECT_EQ(world.SequenceCount(), 0u);
}

TEST_F(SequenceTest, ErrorOfASequenceThatStoppedItselfIsLoggedInItsOwnStep) {
  SequenceHandle h;
  h = s->StartSequence(s->StopsItselfThenThrows(&h));
  Frames(1);
  auto errors = Trace::Events("error");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0]["text"], "Stepper on stepper (sequence): stopped, then failed");
  // A later sequence that ends normally must not pick up the earlier error. One frame of 1/60 s
  // already exceeds its 0.01 s duration.
  s->StartSequence(s->Loop(0.01f));
  Frames(2);  // ends without an error of its own
  EXPECT_EQ(Trace::Events("error").size(), 1u);
  EXPECT_EQ(s->log.back(), "done");
}

TEST_F(SequenceTest, SequencesStartedInsideAStepRunTheirFirstStepAndWaitTheirTurn) {
  s->StartSequence(s->Spawner(3000));
  Frames(1);
  // The spawner, now at its second wait, plus its 3000 loops. A loop logs nothing before its first
  // wait, hence the empty log.
  EXPECT_EQ(world.SequenceCount(), 3001u);
  EXPECT_TRUE(s->log.empty());  // each new one is at its first wait
  Frames(1);
  EXPECT_EQ(std::count(s->log.begin(), s->log.end(), "phase"), 3000);
  EXPECT_EQ(s->log.front(), "spawner");  // it started first, so it resumes first
  // Each loop needs three frames of 1/60 s to reach 0.05 s, or four if the float sum falls just
  // short. With the frame above, these three allow for both.
  Frames(3);
  EXPECT_EQ(std::count(s->log.begin(), s->log.end(), "done"), 3000);
  EXPECT_EQ(world.SequenceCount(), 0u);
}

// The refusal shows as an invalid handle and one warning, not as an exception, so a caller has to
// check the handle if it matters.
TEST_F(SequenceTest, StartOnInactiveObjectIsRefused) {
  s->gameObject()->SetActive(false);
  SequenceHandle h = s->StartSequence(s->Forever());
  EXPECT_FALSE(h.IsValid());
  EXPECT_EQ(Trace::Events("warn").size(), 1u);
}

// ---------------------------------------------------------------- delayed calls

TEST_F(SequenceTest, DelayedCallsRunOnceRepeatAndCancelByName) {
  int once = 0, repeat = 0, fast = 0;
  s->Invoke(
      "once", [&] { ++once; }, 0.1f);
  s->InvokeRepeating(
      "repeat", [&] { ++repeat; }, 0.1f, 0.2f);
  s->InvokeRepeating(
      "fast", [&] { ++fast; }, 0, 0.001f);  // shorter than a frame
  EXPECT_TRUE(s->IsInvoking("once"));
  // Sixty frames make 1 s, so the next repeat, due at 1.1 s, is not counted. The 0.001 s period
  // falls due many times within a frame but gives one call per frame, with no catching up.
  Frames(60);
  EXPECT_EQ(once, 1);
  EXPECT_FALSE(s->IsInvoking("once"));
  EXPECT_EQ(repeat, 5);  // at 0.1, 0.3, 0.5, 0.7, 0.9
  EXPECT_EQ(fast, 60);   // once per frame
  s->CancelInvoke("repeat");
  EXPECT_FALSE(s->IsInvoking("repeat"));
  EXPECT_TRUE(s->IsInvoking("fast"));
  // Runs on to 1.5 s, past the repeats that would have come at 1.1 and 1.3 s.
  Frames(30);
  EXPECT_EQ(repeat, 5);
}

// Unlike sequences, which deactivation ends for good, delayed calls keep running on an inactive
// object and stop only when it is destroyed.
TEST_F(SequenceTest, DelayedCallsGoOnWhileInactiveAndEndWithTheObject) {
  int calls = 0;
  s->InvokeRepeating(
      "tick", [&] { ++calls; }, 0, 0.1f);
  s->gameObject()->SetActive(false);
  Frames(30);
  // Half a second at 0.1 s intervals from 0 gives five or six calls, depending on how the last one
  // at 0.5 s rounds.
  EXPECT_GE(calls, 5);
  const int before = calls;
  world.Destroy(s->gameObject());
  Frames(30);
  EXPECT_EQ(calls, before);
}

}  // namespace
}  // namespace denim
