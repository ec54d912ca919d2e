/*
 * Tests CapacityPolicy's thresholds under a virtual steady clock, with a minimum count of 10, a 60
 * s increase threshold and a 5 s decrease threshold. Each case builds a fresh clock and policy, so
 * elapsed time is exactly what the case advances.
 */
#include "client/common/capacity_policy.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <utility>

#include "absl/time/time.h"
#include "client/base/scoped_virtual_steady_clock.h"

namespace pelko {
namespace {

constexpr std::int32_t kMinCount = 10;
const absl::Duration kIncreaseThreshold = absl::Seconds(60);
const absl::Duration kDecreaseThreshold = absl::Seconds(5);

std::unique_ptr<CapacityPolicy> MakePolicy() {
  return CapacityPolicy::Create(kMinCount, kIncreaseThreshold,
                                kDecreaseThreshold);
}

struct IncreaseCase {
  std::int32_t capacity_reached_count;
  absl::Duration elapsed;
  bool expected;
};

TEST(CapacityPolicyTest, IncreaseNeedsCountAndStrictlyMoreThanThreshold) {
  // The rows probe counts of 9, 10 and 11, and times of zero, exactly 60 s, one nanosecond past 60
  // s, and 61 s. Growth is allowed only when both conditions hold.
  const IncreaseCase cases[] = {
      {10, absl::Seconds(60), false},
      {10, absl::Seconds(60) + absl::Nanoseconds(1), true},
      {10, absl::Seconds(61), true},
      {11, absl::Seconds(61), true},
      {9, absl::Seconds(61), false},
      {10, absl::ZeroDuration(), false},
  };
  for (const IncreaseCase& c : cases) {
    ScopedVirtualSteadyClock clock;
    const std::unique_ptr<CapacityPolicy> policy = MakePolicy();
    // Advancing the virtual clock is the only time that passes between creating the policy and
    // checking it.
    clock.Advance(c.elapsed);
    EXPECT_EQ(policy->ShouldIncreaseCapacity(c.capacity_reached_count),
              c.expected)
        << c.capacity_reached_count << " after " << c.elapsed;
  }
}

TEST(CapacityPolicyTest, DecreaseNeedsStrictlyMoreThanThreshold) {
  // Both 5001 ms and 5 s plus 1 ns are past the 5 s threshold; exactly 5 s and zero are not.
  const std::pair<absl::Duration, bool> cases[] = {
      {absl::Seconds(5), false},
      {absl::Milliseconds(5001), true},
      {absl::Seconds(5) + absl::Nanoseconds(1), true},
      {absl::ZeroDuration(), false},
  };
  for (const auto& [elapsed, expected] : cases) {
    ScopedVirtualSteadyClock clock;
    const std::unique_ptr<CapacityPolicy> policy = MakePolicy();
    clock.Advance(elapsed);
    EXPECT_EQ(policy->ShouldDecreaseCapacity(), expected) << elapsed;
  }
}

TEST(CapacityPolicyTest, ResetRestartsBothThresholds) {
  ScopedVirtualSteadyClock clock;
  const std::unique_ptr<CapacityPolicy> policy = MakePolicy();
  clock.Advance(absl::Seconds(61));
  ASSERT_TRUE(policy->ShouldIncreaseCapacity(kMinCount));
  ASSERT_TRUE(policy->ShouldDecreaseCapacity());

  // After Reset, 5001 ms is enough to shrink again. It is far short of 60 s, so growth stays
  // refused even with the count met.
  policy->Reset();
  EXPECT_FALSE(policy->ShouldIncreaseCapacity(kMinCount));
  EXPECT_FALSE(policy->ShouldDecreaseCapacity());
  clock.Advance(absl::Milliseconds(5001));
  EXPECT_TRUE(policy->ShouldDecreaseCapacity());
  EXPECT_FALSE(policy->ShouldIncreaseCapacity(kMinCount));
}

}  // namespace
}  // namespace pelko
