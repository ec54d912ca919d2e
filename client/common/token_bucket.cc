#include "client/common/token_bucket.h"

#include <cstdint>
#include <limits>

#include "client/base/logging.h"
#include "client/common/token_bucket_impl.h"

namespace pelko {
namespace {

// Each token that a request waits for is a promise and a posted task of its
// own, so a request must not take more tokens than memory comfortably holds:
// an hour of refills at the least capacity is the most.
constexpr float kMaxTokensPerRequest = 3600.0f;

// Truncates toward zero; `value` must be at least 1. Values past the int32
// range (a huge maximum rate) give its maximum.
std::int32_t TruncateToInt32(float value) {
  constexpr float kPastInt32 = 2147483648.0f;  // 2^31
  if (value >= kPastInt32) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(value);
}

}  // namespace

std::unique_ptr<TokenBucket> TokenBucket::Create(
    TaskExecutor* executor, const options::TokenBucketOptions& options) {
  // In 32-bit floats, as the rates are stored.
  float tokens_per_request = 1.0f / options.min_qps();
  if (!(tokens_per_request >= 1.0f)) {  // also a rate that is not a number
    PELKO_LOG(ERROR)
        << "TokenBucket min QPS > 1 currently not supported, changing to 1";
    tokens_per_request = 1.0f;
  } else if (tokens_per_request > kMaxTokensPerRequest) {  // also a rate of 0
    constexpr float kLeastQps = 1.0f / kMaxTokensPerRequest;
    PELKO_LOG(ERROR) << "TokenBucket min QPS < " << kLeastQps
                     << " currently not supported, changing to " << kLeastQps;
    tokens_per_request = kMaxTokensPerRequest;
  }
  float max_bucket_size = options.max_qps() * tokens_per_request;
  if (!(max_bucket_size >= 1.0f)) max_bucket_size = 1.0f;
  const std::int32_t max_tokens = TruncateToInt32(max_bucket_size);

  PELKO_LOG(INFO) << "TokenBucket initialized with max_bucket_size of "
                  << max_tokens << ", with each request requiring "
                  << tokens_per_request << " tokens";
  return std::make_unique<TokenBucketImpl>(
      executor, max_tokens, TruncateToInt32(tokens_per_request), options);
}

}  // namespace pelko
