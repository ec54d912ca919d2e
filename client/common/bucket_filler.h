#ifndef PELKO_CLIENT_COMMON_BUCKET_FILLER_H_
#define PELKO_CLIENT_COMMON_BUCKET_FILLER_H_

#include <cstdint>

#include "absl/time/time.h"
#include "client/base/stopwatch.h"

namespace pelko {

// The refill side of a token bucket: how many tokens a refill puts in (the
// capacity) and when the next refill is due. Refills are lazy: nothing
// happens between requests; a request that comes a period or more after the
// last refill starts a new period.
class BucketFiller {
 public:
  // The capacity starts at `max_bucket_size`, which must be at least 1, and
  // grows in steps of `tokens_per_request`.
  BucketFiller(std::int32_t max_bucket_size, std::int32_t tokens_per_request);

  // The token count for a request made now: the capacity when a new period
  // starts (on the first request, and once a period has passed since the
  // last refill; several passed periods refill once), else `tokens_left`.
  std::int32_t Refill(std::int32_t tokens_left);

  // Time left until the current period ends; zero once it has.
  absl::Duration TimeUntilRefill() const;

  // Raises the capacity by one request's tokens, up to the maximum, and
  // logs it. False, with nothing changed, when it is at the maximum.
  bool IncreaseCapacity();

  // Halves the capacity and logs it. False, with nothing changed, when it
  // is below 2.
  bool DecreaseCapacity();

  std::int32_t capacity() const { return capacity_; }

 private:
  const std::int32_t max_bucket_size_;
  std::int32_t capacity_;  // in [1, max_bucket_size_]
  const absl::Duration refill_period_ = absl::Seconds(1);
  const std::int32_t tokens_per_request_;
  bool first_request_ = true;  // the first request always refills
  Stopwatch since_refill_;
};

}  // namespace pelko

#endif  // PELKO_CLIENT_COMMON_BUCKET_FILLER_H_
