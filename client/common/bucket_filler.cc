/*
 * Computes the token counts of a token bucket. Refill decides whether a new one-second period has
 * begun and returns either the capacity or the caller's remaining tokens. IncreaseCapacity and
 * DecreaseCapacity move the capacity between 1 and the maximum. A capacity change reaches callers
 * only at the next refill.
 */
#include "client/common/bucket_filler.h"

#include <algorithm>

#include "client/base/logging.h"

namespace pelko {

BucketFiller::BucketFiller(std::int32_t max_bucket_size,
                           std::int32_t tokens_per_request)
    : max_bucket_size_(max_bucket_size),
      capacity_(max_bucket_size),
      tokens_per_request_(tokens_per_request) {}

std::int32_t BucketFiller::Refill(std::int32_t tokens_left) {
  // A refill restarts the stopwatch at the moment of this call, so periods missed while idle are
  // not made up.
  if (!first_request_ && TimeUntilRefill() > absl::ZeroDuration()) {
    return tokens_left;
  }
  first_request_ = false;
  since_refill_.Reset();
  return capacity_;
}

absl::Duration BucketFiller::TimeUntilRefill() const {
  return std::max(refill_period_ - since_refill_.Elapsed(),
                  absl::ZeroDuration());
}

bool BucketFiller::IncreaseCapacity() {
  if (capacity_ >= max_bucket_size_) return false;
  // In 64 bits: the step may be as large as the int32 range.
  capacity_ = static_cast<std::int32_t>(std::min<std::int64_t>(
      std::int64_t{capacity_} + tokens_per_request_, max_bucket_size_));
  PELKO_LOG(INFO) << "BucketFiller increased capacity to " << capacity_;
  return true;
}

bool BucketFiller::DecreaseCapacity() {
  // Integer halving rounds down: 7 becomes 3, then 1, and 1 stays at 1.
  if (capacity_ < 2) return false;
  capacity_ /= 2;
  PELKO_LOG(INFO) << "BucketFiller decreased capacity to " << capacity_;
  return true;
}

}  // namespace pelko
