#ifndef PELKO_CLIENT_COMMON_TOKEN_BUCKET_IMPL_H_
#define PELKO_CLIENT_COMMON_TOKEN_BUCKET_IMPL_H_

#include <cstdint>
#include <functional>

#include "apps/haldo/pelko/client/proto/options.pb.h"
#include "client/base/alive_token.h"
#include "client/base/task_executor.h"
#include "client/common/bucket_filler.h"
#include "client/common/capacity_policy.h"
#include "client/common/token_bucket.h"

namespace pelko {

// The bucket behind TokenBucket::Create. Keeps no queue: each token that a
// request waits for is one task on the executor, due when the current
// refill period ends, which asks again then. Tokens go out in the order
// these asks run, so a waiting request may hold some of its tokens while
// it waits for the rest.
class TokenBucketImpl final : public TokenBucket {
 public:
  // `executor` is borrowed. The capacity starts at `max_bucket_size`; the
  // policy takes its count and thresholds from `options`.
  TokenBucketImpl(TaskExecutor* executor, std::int32_t max_bucket_size,
                  std::int32_t tokens_per_request,
                  const options::TokenBucketOptions& options);
  TokenBucketImpl(const TokenBucketImpl&) = delete;
  TokenBucketImpl& operator=(const TokenBucketImpl&) = delete;

  void GetToken(std::function<void()> closure) override;
  void IncreaseCapacity() override;
  void DecreaseCapacity() override;

 private:
  // Takes one token, or waits for the next refill. `callback` learns
  // whether this take emptied the bucket.
  void GetTokenInternal(const std::function<void(bool)>& callback);

  // Records a capacity change.
  void OnCapacityChanged();

  TaskExecutor* const executor_;
  BucketFiller bucket_filler_;
  CapacityPolicyImpl capacity_policy_;
  std::int32_t tokens_ = 0;  // left in the current refill period
  // Requests that emptied the bucket since the last capacity change.
  std::int32_t capacity_reached_count_ = 0;
  const std::int32_t tokens_per_request_;
  // Waiting retries are bound through it: they do nothing once the bucket is
  // gone.
  const AliveToken<TokenBucketImpl> alive_{this};
};

}  // namespace pelko

#endif  // PELKO_CLIENT_COMMON_TOKEN_BUCKET_IMPL_H_
