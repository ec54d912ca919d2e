/*
 * Tests VirtualTimeTaskExecutor, whose clock starts at time point 0 and moves only when the test
 * advances it. Post records each task's name with the virtual millisecond it ran at, so the
 * expectations show run order and timing together.
 */
#include "client/base/testing/virtual_time_task_executor.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "absl/strings/str_cat.h"
#include "absl/time/time.h"
#include "client/base/location.h"
#include "client/base/steady_clock.h"

namespace pelko {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class VirtualTimeTaskExecutorTest : public ::testing::Test {
 protected:
  // Posts a task that notes its name and the time it ran at, in ms.
  void Post(absl::Duration delay, const std::string& name) {
    // Relies on SteadyNow reading the executor's clock: "b@1000" means b ran 1000 ms after time
    // point 0.
    executor_.PostDelayedTask(delay, PELKO_HERE, [this, name] {
      ran_.push_back(absl::StrCat(
          name, "@", absl::ToInt64Milliseconds(TimePointDiff(SteadyNow(), 0))));
    });
  }

  VirtualTimeTaskExecutor executor_;
  std::vector<std::string> ran_;
};

TEST_F(VirtualTimeTaskExecutorTest,
       RunsInDueOrderFirstPostedFirstAtItsDueTime) {
  Post(absl::Seconds(3), "a");
  Post(absl::Seconds(1), "b");
  Post(absl::Seconds(1), "c");
  Post(absl::ZeroDuration(), "d");
  Post(absl::Seconds(-1), "e");  // as soon as possible, like zero

  // Returns the count of tasks run; the clock still ends at 5 s, past the last due time of 3 s.
  EXPECT_EQ(executor_.AdvanceBy(absl::Seconds(5)), 5u);

  // Equal due times keep posting order, and the negative delay runs at 0 after d, not earlier.
  EXPECT_THAT(ran_, ElementsAre("d@0", "e@0", "b@1000", "c@1000", "a@3000"));
  EXPECT_EQ(executor_.Now(), TimePointPlus(0, absl::Seconds(5)));
  EXPECT_THAT(executor_.delays(),
              ElementsAre(absl::Seconds(3), absl::Seconds(1), absl::Seconds(1),
                          absl::ZeroDuration(), absl::Seconds(-1)));
}

TEST_F(VirtualTimeTaskExecutorTest, RunsOnlyWhatFallsDueAsTimeMoves) {
  Post(absl::Seconds(2), "later");
  EXPECT_EQ(executor_.RunDue(), 0u);
  EXPECT_EQ(executor_.AdvanceBy(absl::Milliseconds(1999)), 0u);
  EXPECT_EQ(executor_.NextDueTime(), TimePointPlus(0, absl::Seconds(2)));

  // A task due exactly at the new time runs: 1999 + 1 = 2000 ms.
  EXPECT_EQ(executor_.AdvanceBy(absl::Milliseconds(1)), 1u);
  EXPECT_THAT(ran_, ElementsAre("later@2000"));
  EXPECT_EQ(executor_.pending(), 0u);
}

TEST_F(VirtualTimeTaskExecutorTest, TasksPostedByTasksCountFromTheirDueTime) {
  executor_.PostDelayedTask(absl::Seconds(1), PELKO_HERE, [this] {
    Post(absl::ZeroDuration(), "now");
    // Due at 1 s + 2 s = 3 s, counted from the virtual time of posting.
    Post(absl::Seconds(2), "retry");
  });

  EXPECT_EQ(executor_.AdvanceBy(absl::Seconds(1)), 2u);  // "now" as well
  EXPECT_THAT(ran_, ElementsAre("now@1000"));

  EXPECT_EQ(executor_.RunUntilIdle(), 1u);
  EXPECT_THAT(ran_, ElementsAre("now@1000", "retry@3000"));
  EXPECT_EQ(executor_.Now(), TimePointPlus(0, absl::Seconds(3)));
}

TEST_F(VirtualTimeTaskExecutorTest, StoppedExecutorRunsNothingMore) {
  Post(absl::Seconds(1), "queued");
  executor_.PostTask(PELKO_HERE, [this] {
    executor_.Stop();
    Post(absl::ZeroDuration(), "after stop");
  });

  executor_.RunUntilIdle();

  // The PostTask task is due at 0, so it runs first; after Stop nothing else runs and pending()
  // drops to 0.
  EXPECT_THAT(ran_, IsEmpty());
  EXPECT_EQ(executor_.pending(), 0u);
  EXPECT_TRUE(executor_.state()->stopped.load());
  // The post made after Stop is still recorded as a delay.
  EXPECT_THAT(executor_.delays(),
              ElementsAre(absl::Seconds(1), absl::ZeroDuration(),
                          absl::ZeroDuration()));
}

}  // namespace
}  // namespace pelko
