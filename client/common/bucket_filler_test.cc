/*
 * Tests BucketFiller's refill timing against a virtual steady clock, and its capacity changes
 * through captured log text. The timing tests put the clock one nanosecond before and then exactly
 * at the one-second period to pin the boundary. The capacity tests cover rounding down, the clamp
 * at the maximum, a step as large as the int32 range, and a one-token bucket.
 */
#include "client/common/bucket_filler.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "absl/time/time.h"
#include "client/base/instrumentation_provider.h"
#include "client/base/scoped_virtual_steady_clock.h"
#include "client/base/testing/scoped_log_capture.h"

namespace pelko {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(BucketFillerTest, FirstRequestRefillsAtOnce) {
  ScopedVirtualSteadyClock clock;
  BucketFiller filler(5, 1);
  // 300 ms pass before the first request, yet it refills at once, and the full second counts from
  // that refill rather than from construction.
  clock.Advance(absl::Milliseconds(300));
  EXPECT_EQ(filler.Refill(0), 5);
  EXPECT_EQ(filler.TimeUntilRefill(), absl::Seconds(1));
}

TEST(BucketFillerTest, RefillsOnceAPeriodHasPassedSinceTheLastRefill) {
  ScopedVirtualSteadyClock clock;
  BucketFiller filler(5, 1);
  ASSERT_EQ(filler.Refill(0), 5);

  clock.Advance(absl::Milliseconds(400));
  EXPECT_EQ(filler.TimeUntilRefill(), absl::Milliseconds(600));
  EXPECT_EQ(filler.Refill(2), 2);
  // One nanosecond short of the period, the caller's 2 tokens come back unchanged.
  clock.Advance(absl::Milliseconds(600) - absl::Nanoseconds(1));
  EXPECT_EQ(filler.Refill(2), 2);

  // Exactly one period: a new one starts, counted from now.
  clock.Advance(absl::Nanoseconds(1));
  EXPECT_EQ(filler.TimeUntilRefill(), absl::ZeroDuration());
  // Zero time left counts as due, because Refill declines only while TimeUntilRefill is positive.
  EXPECT_EQ(filler.Refill(2), 5);
  EXPECT_EQ(filler.TimeUntilRefill(), absl::Seconds(1));

  // Several periods later the bucket is filled once, to the capacity.
  clock.Advance(absl::Seconds(7));
  EXPECT_EQ(filler.Refill(3), 5);
  // A second call at the same instant falls inside the new period, so the caller's count is
  // returned.
  EXPECT_EQ(filler.Refill(3), 3);
}

class BucketFillerLogTest : public ::testing::Test {
 protected:
  std::vector<std::string> Logged() const { return log_.texts(); }

  // The capture lives as long as each test, so Logged returns every capacity message in order.
  const ScopedLogCapture log_{InstrumentationProvider::kRawRecords};
};

TEST_F(BucketFillerLogTest, CapacityGrowsByARequestUpToTheMaximum) {
  // The capacity starts at the maximum of 300, so the first increase fails and logs nothing.
  // Halving to 150 and then adding one step of 10 gives 160.
  BucketFiller filler(300, 10);
  EXPECT_FALSE(filler.IncreaseCapacity());
  ASSERT_TRUE(filler.DecreaseCapacity());
  EXPECT_TRUE(filler.IncreaseCapacity());
  EXPECT_EQ(filler.capacity(), 160);

  // Halving 15 gives 7, and 7 + 10 exceeds the maximum of 15, so the result is clamped to 15.
  BucketFiller near_maximum(15, 10);
  ASSERT_TRUE(near_maximum.DecreaseCapacity());
  EXPECT_TRUE(near_maximum.IncreaseCapacity());
  EXPECT_EQ(near_maximum.capacity(), 15);
  EXPECT_FALSE(near_maximum.IncreaseCapacity());

  EXPECT_THAT(Logged(), ElementsAre("BucketFiller decreased capacity to 150",
                                    "BucketFiller increased capacity to 160",
                                    "BucketFiller decreased capacity to 7",
                                    "BucketFiller increased capacity to 15"));
}

TEST_F(BucketFillerLogTest, CapacityHalvesRoundingDownAndStopsAtOne) {
  BucketFiller filler(7, 1);
  EXPECT_TRUE(filler.DecreaseCapacity());
  EXPECT_EQ(filler.capacity(), 3);
  EXPECT_TRUE(filler.DecreaseCapacity());
  EXPECT_EQ(filler.capacity(), 1);
  EXPECT_FALSE(filler.DecreaseCapacity());
  EXPECT_EQ(filler.capacity(), 1);
  EXPECT_THAT(Logged(), ElementsAre("BucketFiller decreased capacity to 3",
                                    "BucketFiller decreased capacity to 1"));
}

TEST_F(BucketFillerLogTest, LargeStepStaysWithinTheMaximum) {
  // Both the maximum and the step are at the int32 limit. Half the limit plus the step would
  // overflow 32 bits, which the 64-bit sum in IncreaseCapacity avoids.
  const std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  BucketFiller filler(kMax, kMax);
  ASSERT_TRUE(filler.DecreaseCapacity());
  EXPECT_TRUE(filler.IncreaseCapacity());
  EXPECT_EQ(filler.capacity(), kMax);
}

TEST_F(BucketFillerLogTest, ChangeTakesEffectAtTheNextRefill) {
  ScopedVirtualSteadyClock clock;
  BucketFiller filler(8, 1);
  ASSERT_EQ(filler.Refill(0), 8);
  ASSERT_TRUE(filler.DecreaseCapacity());
  // After the decrease to 4, the current period still returns the caller's 6. The new capacity
  // appears only once a second has passed.
  EXPECT_EQ(filler.Refill(6), 6);
  clock.Advance(absl::Seconds(1));
  EXPECT_EQ(filler.Refill(6), 4);
}

TEST_F(BucketFillerLogTest, SingleTokenBucketNeverChanges) {
  // A capacity of 1 is both at the maximum and below 2, so neither change applies and nothing is
  // logged.
  BucketFiller filler(1, 11);
  EXPECT_FALSE(filler.IncreaseCapacity());
  EXPECT_FALSE(filler.DecreaseCapacity());
  EXPECT_EQ(filler.capacity(), 1);
  EXPECT_THAT(Logged(), IsEmpty());
}

}  // namespace
}  // namespace pelko
