/*
 * Tests OneShotTimer against a RecordingTaskExecutor, whose recorded calls and RunNext and
 * RunPending let each test step through posted tasks one at a time.
 */
#include "client/base/one_shot_timer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "client/base/testing/recording_task_executor.h"

namespace pelko {
namespace {

using ::testing::ElementsAre;
using ::testing::SizeIs;

class OneShotTimerTest : public ::testing::Test {
 protected:
  RecordingTaskExecutor executor_;
  std::unique_ptr<OneShotTimer> timer_ =
      std::make_unique<OneShotTimer>(&executor_);
  std::vector<int> runs_;
  const Location location_{"Refresh", "cache.cc", 40};
};

TEST_F(OneShotTimerTest, RunsTheCallbackOnceAfterTheDelay) {
  timer_->ScheduleOnce(absl::Seconds(2), location_,
                       [this] { runs_.push_back(1); });

  const auto calls = executor_.calls();
  ASSERT_THAT(calls, SizeIs(1));
  EXPECT_EQ(calls[0].delay, absl::Seconds(2));
  EXPECT_STREQ(calls[0].location.function_name, "Refresh");
  EXPECT_TRUE(executor_.RunNext());
  EXPECT_THAT(runs_, ElementsAre(1));
  EXPECT_EQ(executor_.state()->tasks_run.load(), 1);  // posted wrapped
}

TEST_F(OneShotTimerTest, SchedulingWhilePendingDropsTheNewCallback) {
  timer_->ScheduleOnce(absl::Seconds(1), location_,
                       [this] { runs_.push_back(1); });
  timer_->ScheduleOnce(absl::ZeroDuration(), location_,
                       [this] { runs_.push_back(2); });

  // Only one task was posted; the second ScheduleOnce returned at the pending check and dropped
  // its callback.
  EXPECT_EQ(executor_.pending(), 1u);
  executor_.RunPending();
  EXPECT_THAT(runs_, ElementsAre(1));
}

TEST_F(OneShotTimerTest, SchedulesAgainOnceTheRunHasStarted) {
  // Pending is cleared before the callback, so it can schedule the next run.
  timer_->ScheduleOnce(absl::Seconds(1), location_, [this] {
    runs_.push_back(1);
    timer_->ScheduleOnce(absl::Seconds(1), location_,
                         [this] { runs_.push_back(2); });
  });
  // The first RunNext runs callback 1, which posts callback 2. The second RunNext runs callback 2,
  // which clears pending so that callback 3 can be posted.
  executor_.RunNext();
  executor_.RunNext();
  EXPECT_THAT(runs_, ElementsAre(1, 2));

  timer_->ScheduleOnce(absl::Seconds(1), location_,
                       [this] { runs_.push_back(3); });
  executor_.RunNext();
  EXPECT_THAT(runs_, ElementsAre(1, 2, 3));
}

TEST_F(OneShotTimerTest, DestructionRevokesThePendingRun) {
  timer_->ScheduleOnce(absl::Seconds(1), location_,
                       [this] { runs_.push_back(1); });
  timer_.reset();

  // The revoked task is still queued and runs, so RunNext returns true. The cancellation flag
  // keeps the callback from being called.
  EXPECT_TRUE(executor_.RunNext());
  EXPECT_THAT(runs_, ::testing::IsEmpty());
}

}  // namespace
}  // namespace pelko
