/*
 * Decides when a token bucket may grow or shrink. Growth needs both enough bucket exhaustions and
 * enough elapsed time, while shrinking needs only time. Both times run from construction or from
 * the last Reset, which the caller makes after each capacity change.
 */
#include "client/common/capacity_policy.h"

namespace pelko {

std::unique_ptr<CapacityPolicy> CapacityPolicy::Create(
    std::int32_t min_capacity_reached_count,
    absl::Duration increase_frequency_threshold,
    absl::Duration decrease_frequency_threshold) {
  return std::make_unique<CapacityPolicyImpl>(min_capacity_reached_count,
                                              increase_frequency_threshold,
                                              decrease_frequency_threshold);
}

CapacityPolicyImpl::CapacityPolicyImpl(
    std::int32_t min_capacity_reached_count,
    absl::Duration increase_frequency_threshold,
    absl::Duration decrease_frequency_threshold)
    : min_capacity_reached_count_(min_capacity_reached_count),
      increase_frequency_threshold_(increase_frequency_threshold),
      decrease_frequency_threshold_(decrease_frequency_threshold) {}

bool CapacityPolicyImpl::ShouldIncreaseCapacity(
    std::int32_t capacity_reached_count) const {
  // Both time comparisons are strict: with a 60 s threshold, exactly 60 s is still too soon.
  return capacity_reached_count >= min_capacity_reached_count_ &&
         since_increase_.Elapsed() > increase_frequency_threshold_;
}

bool CapacityPolicyImpl::ShouldDecreaseCapacity() const {
  return since_decrease_.Elapsed() > decrease_frequency_threshold_;
}

void CapacityPolicyImpl::Reset() {
  // Both stopwatches restart together, so a decrease also delays the next increase.
  since_increase_.Reset();
  since_decrease_.Reset();
}

}  // namespace pelko
