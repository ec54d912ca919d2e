/*
 * Drives RepeatingTimer through a recording executor whose queued tasks the test runs one at a
 * time. It checks the order of post and callback, the delays and locations posted, the stopwatch,
 * Stop, and destruction before, during and beside a run.
 */
#include "client/base/repeating_timer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "absl/synchronization/notification.h"
#include "client/base/scoped_virtual_steady_clock.h"
#include "client/base/testing/recording_task_executor.h"

namespace pelko {
namespace {

using ::testing::Each;
using ::testing::Field;
using ::testing::SizeIs;

class RepeatingTimerTest : public ::testing::Test {
 protected:
  const absl::Duration kPeriod = absl::Seconds(3);
  const Location location_{"Check", "watcher.cc", 25};
  // Declared before timer_, so it is destroyed after it: members go in reverse order, and the
  // executor outlives the timer as the timer requires.
  RecordingTaskExecutor executor_;
  // Held by pointer so tests can destroy the timer, even from inside its own callback.
  std::unique_ptr<RepeatingTimer> timer_ =
      std::make_unique<RepeatingTimer>(&executor_);
  int runs_ = 0;
};

TEST_F(RepeatingTimerTest, EachRunPostsTheNextBeforeCallingBack) {
  timer_->Start(kPeriod, location_, [this] {
    ++runs_;
    EXPECT_EQ(executor_.pending(), 1u);  // the next run is already posted
  });
  EXPECT_TRUE(timer_->running());
  EXPECT_EQ(runs_, 0);

  // Start posts one run and each run posts one more, so three runs leave four posts, all at
  // kPeriod.
  for (int i = 0; i < 3; ++i) executor_.RunNext();
  EXPECT_EQ(runs_, 3);
  const auto calls = executor_.calls();
  ASSERT_THAT(calls, SizeIs(4));
  EXPECT_THAT(calls, Each(Field(&RecordingTaskExecutor::Call::delay, kPeriod)));
  // The fourth post, made inside the third run, still carries the location passed to Start.
  EXPECT_STREQ(calls[3].location.function_name, "Check");
  EXPECT_EQ(executor_.state()->tasks_run.load(), 3);  // posted wrapped
}

TEST_F(RepeatingTimerTest, StartNowAlsoRunsAtOnce) {
  timer_->StartNow(kPeriod, location_, [this] { ++runs_; });

  const auto calls = executor_.calls();
  ASSERT_THAT(calls, SizeIs(2));
  EXPECT_EQ(calls[0].delay, absl::ZeroDuration());
  EXPECT_EQ(calls[1].delay, kPeriod);
  executor_.RunPending();
  EXPECT_EQ(runs_, 2);
  EXPECT_EQ(executor_.pending(), 1u);  // only the periodic run re-posts
}

TEST_F(RepeatingTimerTest, StartingResetsTheStopwatch) {
  ScopedVirtualSteadyClock clock;
  RepeatingTimer timer(&executor_);
  EXPECT_FALSE(timer.running());
  clock.Advance(absl::Seconds(5));
  EXPECT_EQ(timer.TimeSinceStart(), absl::Seconds(5));

  // The timer was made at virtual time 0, so five seconds passed before MarkStarted resets the
  // stopwatch, and it posts nothing.
  timer.MarkStarted();
  EXPECT_TRUE(timer.running());
  EXPECT_EQ(timer.TimeSinceStart(), absl::ZeroDuration());
  EXPECT_EQ(executor_.pending(), 0u);
}

TEST_F(RepeatingTimerTest, StopEndsTheCycleAtTheNextRun) {
  timer_->Start(kPeriod, location_, [this] { ++runs_; });
  executor_.RunNext();
  timer_->Stop();

  // The run posted before Stop finds stopped_ set and returns without calling back or posting.
  executor_.RunNext();
  EXPECT_EQ(runs_, 1);
  EXPECT_EQ(executor_.pending(), 0u);
}

TEST_F(RepeatingTimerTest, RunThatStopsItsTimerCompletes) {
  timer_->Start(kPeriod, location_, [this] {
    timer_->Stop();
    ++runs_;
  });
  // Run has already posted the next run before this callback sets stopped_.
  executor_.RunNext();
  EXPECT_EQ(runs_, 1);

  executor_.RunNext();  // posted before the stop
  EXPECT_EQ(runs_, 1);
  EXPECT_EQ(executor_.pending(), 0u);
}

TEST_F(RepeatingTimerTest, DestructionRevokesPostedRuns) {
  timer_->StartNow(kPeriod, location_, [this] { ++runs_; });
  // Destruction cancels the shared flag, so both the immediate and the periodic run do nothing,
  // and neither reposts.
  timer_.reset();

  executor_.RunPending();
  EXPECT_EQ(runs_, 0);
  EXPECT_EQ(executor_.pending(), 0u);
}

TEST_F(RepeatingTimerTest, RunMayDestroyItsOwnTimer) {
  timer_->Start(kPeriod, location_, [this] {
    ++runs_;
    timer_.reset();
  });
  // Run posted the next run before the callback and reads no member afterwards; that posted run
  // then meets the cancelled flag and does nothing.
  executor_.RunNext();
  EXPECT_EQ(timer_, nullptr);

  executor_.RunNext();  // posted before the timer went
  EXPECT_EQ(runs_, 1);
}

TEST_F(RepeatingTimerTest, DestructionWaitsForARunInProgressElsewhere) {
  absl::Notification run_started;
  absl::Notification release_run;
  std::atomic<bool> run_finished{false};
  timer_->Start(kPeriod, location_, [&] {
    run_started.Notify();
    release_run.WaitForNotification();
    run_finished = true;
  });

  std::thread executor_thread([this] { executor_.RunNext(); });
  run_started.WaitForNotification();
  // The run is released only once the destroying thread is about to destroy
  // the timer. In every interleaving a destructor that waits returns after
  // the run has finished; one that does not wait is caught unless the
  // destroying thread stalls between its notice and the destruction.
  absl::Notification destroying;
  // Written on the destroying thread and read only after join, which orders the two.
  bool run_finished_when_destroyed = false;
  std::thread destroying_thread([&] {
    destroying.Notify();
    timer_.reset();
    run_finished_when_destroyed = run_finished;
  });
  destroying.WaitForNotification();
  release_run.Notify();
  destroying_thread.join();
  executor_thread.join();

  EXPECT_TRUE(run_finished_when_destroyed);
  executor_.RunPending();  // the run it posted does nothing
  EXPECT_EQ(executor_.pending(), 0u);
}

}  // namespace
}  // namespace pelko
