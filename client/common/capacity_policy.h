#ifndef PELKO_CLIENT_COMMON_CAPACITY_POLICY_H_
#define PELKO_CLIENT_COMMON_CAPACITY_POLICY_H_

#include <cstdint>
#include <memory>

#include "absl/time/time.h"
#include "client/base/stopwatch.h"

namespace pelko {

// Decides when a token bucket may change its capacity: rarely upwards, and
// downwards at most once in a short while, both measured from the last
// change.
class CapacityPolicy {
 public:
  // A CapacityPolicyImpl with these settings; its clock starts now.
  static std::unique_ptr<CapacityPolicy> Create(
      std::int32_t min_capacity_reached_count,
      absl::Duration increase_frequency_threshold,
      absl::Duration decrease_frequency_threshold);

  virtual ~CapacityPolicy() = default;

  // Whether the capacity may grow, now that the bucket has been emptied
  // `capacity_reached_count` times since the last change.
  virtual bool ShouldIncreaseCapacity(
      std::int32_t capacity_reached_count) const = 0;

  // Whether the capacity may shrink after a failure.
  virtual bool ShouldDecreaseCapacity() const = 0;

  // Records a capacity change: the thresholds count from now.
  virtual void Reset() = 0;
};

// Allows growth once the bucket was emptied at least
// `min_capacity_reached_count` times and more than
// `increase_frequency_threshold` passed since the last change; shrinking
// once more than `decrease_frequency_threshold` passed. Times are read from
// the steady clock.
class CapacityPolicyImpl final : public CapacityPolicy {
 public:
  CapacityPolicyImpl(std::int32_t min_capacity_reached_count,
                     absl::Duration increase_frequency_threshold,
                     absl::Duration decrease_frequency_threshold);

  bool ShouldIncreaseCapacity(
      std::int32_t capacity_reached_count) const override;
  bool ShouldDecreaseCapacity() const override;
  void Reset() override;

 private:
  const std::int32_t min_capacity_reached_count_;
  const absl::Duration increase_frequency_threshold_;
  const absl::Duration decrease_frequency_threshold_;
  // Both restart together, at every change.
  Stopwatch since_increase_;
  Stopwatch since_decrease_;
};

}  // namespace pelko

#endif  // PELKO_CLIENT_COMMON_CAPACITY_POLICY_H_
