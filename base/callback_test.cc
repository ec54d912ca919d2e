/*
 * Tests barrier closures: immediate runs for counts of zero or less, a single completion after the
 * last of many runs, also across threads, a done closure that starts a new barrier, and the fatal
 * repeatability checks.
 */
#include "base/callback.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Counts its runs; stays alive (a test-owned closure).
class CountingClosure : public Closure {
 public:
  void Run() override { ++runs; }
  // Atomic because the barrier's last run may come from any test thread.
  std::atomic<int> runs{0};
};

TEST(BarrierClosureTest, CountsOfZeroOrLessRunAtOnce) {
  for (const int count : {0, -3}) {
    CountingClosure done;
    EXPECT_EQ(NewBarrierClosure(count, &done), nullptr);
    EXPECT_EQ(done.runs, 1);
  }
}

TEST(BarrierClosureTest, RunsDoneOnTheLastRun) {
  CountingClosure done;
  Closure* barrier = NewBarrierClosure(3, &done);
  ASSERT_NE(barrier, nullptr);
  EXPECT_FALSE(barrier->IsRepeatable());
  barrier->Run();
  barrier->Run();
  EXPECT_EQ(done.runs, 0);
  barrier->Run();
  EXPECT_EQ(done.runs, 1);
}

TEST(BarrierClosureTest, RunsFromManyThreadsCompleteOnce) {
  CountingClosure done;
  Closure* barrier = NewBarrierClosure(64, &done);
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back([barrier] {
      // 8 threads times 8 runs gives the 64 runs the barrier counts.
      for (int j = 0; j < 8; ++j) barrier->Run();
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(done.runs, 1);
}

// Done runs after the barrier is gone: it may start a new barrier.
class ChainingClosure : public Closure {
 public:
  void Run() override {
    ++runs;
    // Only the first run chains, so the second run, made through next, leaves runs at 2.
    if (runs == 1) next = NewBarrierClosure(1, this);
  }
  int runs = 0;
  Closure* next = nullptr;
};

TEST(BarrierClosureTest, DoneMayStartANewBarrier) {
  ChainingClosure done;
  NewBarrierClosure(1, &done)->Run();
  ASSERT_NE(done.next, nullptr);
  done.next->Run();
  EXPECT_EQ(done.runs, 2);
}

TEST(ClosureDeathTest, OneShotClosuresRefuseTheRepeatabilityCheck) {
  CountingClosure plain;
  plain.CheckIsRepeatable();
  CountingClosure done;
  Closure* barrier = NewBarrierClosure(2, &done);
  // EXPECT_DEATH runs the statement in a child process, so the barrier here keeps its count of 2.
  EXPECT_DEATH(barrier->CheckIsRepeatable(),
               "callback:[0-9]+\\] BarrierClosure is not a repeatable "
               "callback!\n");
  EXPECT_DEATH(NotRepeatableFailure("Callback0"),
               "callback:[0-9]+\\] A Callback0 made with NewCallback\\(\\) is "
               "not a repeatable callback!\n");
  // Two runs complete the barrier, which then deletes itself and runs done.
  barrier->Run();
  barrier->Run();
}

}  // namespace
