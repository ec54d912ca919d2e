/*
 * Splits each request into one take per token and joins the takes with a PromiseAllInvoker, whose
 * completion runs the caller's closure. Each take refills the count lazily through BucketFiller
 * and takes a token if one is left. Otherwise it reposts itself on the executor for the end of the
 * period. Capacity reports ask the policy first and the filler second, and an actual change
 * restarts the policy and clears the emptying count.
 */
#include "client/common/token_bucket_impl.h"

#include <memory>
#include <utility>
#include <vector>

#include "absl/algorithm/container.h"
#include "absl/time/time.h"
#include "client/base/location.h"
#include "client/common/promise_all_invoker.h"

namespace pelko {

TokenBucketImpl::TokenBucketImpl(TaskExecutor* executor,
                                 std::int32_t max_bucket_size,
                                 std::int32_t tokens_per_request,
                                 const options::TokenBucketOptions& options)
    : executor_(executor),
      bucket_filler_(max_bucket_size, tokens_per_request),
      capacity_policy_(
          options.min_capacity_reached_count(),
          absl::Milliseconds(options.increase_frequency_threshold_ms()),
          absl::Milliseconds(options.decrease_frequency_threshold_ms())),
      tokens_per_request_(tokens_per_request) {}

void TokenBucketImpl::GetToken(std::function<void()> closure) {
  auto join = std::make_shared<internal::PromiseAllInvoker<bool>>();
  for (std::int32_t i = 0; i < tokens_per_request_; ++i) {
    GetTokenInternal(join->MakePromise());
  }
  join->AttachCompletion(
      [this, closure = std::move(closure)](std::vector<bool> emptied_bucket) {
        // A request counts once, however many of its takes emptied it.
        if (absl::c_linear_search(emptied_bucket, true)) {
          ++capacity_reached_count_;
        }
        closure();
      });
}

void TokenBucketImpl::GetTokenInternal(
    const std::function<void(bool)>& callback) {
  tokens_ = bucket_filler_.Refill(tokens_);
  if (tokens_ > 0) {
    --tokens_;
    // True when this take used the last token: with 1 left, the take leaves 0 and reports true.
    callback(tokens_ == 0);
    return;
  }
  // A retry that runs early refills nothing and posts itself again for what is left of the period.
  executor_->PostDelayedTask(bucket_filler_.TimeUntilRefill(), PELKO_HERE,
                             alive_.Bind([callback](TokenBucketImpl& self) {
                               self.GetTokenInternal(callback);
                             }));
}

void TokenBucketImpl::IncreaseCapacity() {
  // Only a change the filler reports counts, so a bucket at its maximum never resets the policy.
  if (capacity_policy_.ShouldIncreaseCapacity(capacity_reached_count_) &&
      bucket_filler_.IncreaseCapacity()) {
    OnCapacityChanged();
  }
}

void TokenBucketImpl::DecreaseCapacity() {
  if (capacity_policy_.ShouldDecreaseCapacity() &&
      bucket_filler_.DecreaseCapacity()) {
    OnCapacityChanged();
  }
}

void TokenBucketImpl::OnCapacityChanged() {
  capacity_policy_.Reset();
  capacity_reached_count_ = 0;
}

}  // namespace pelko
