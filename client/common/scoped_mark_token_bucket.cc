/*
 * Implements ScopedMarkTokenBucket over a borrowed TokenBucket: GetToken passes straight through,
 * the marks only count, and the destructor turns the counts into at most one capacity change.
 */
#include "client/common/scoped_mark_token_bucket.h"

#include <cstdint>
#include <utility>

namespace pelko {
namespace {

class ScopedMarkTokenBucketImpl final : public ScopedMarkTokenBucket {
 public:
  explicit ScopedMarkTokenBucketImpl(TokenBucket* token_bucket)
      : token_bucket_(token_bucket) {}
  ScopedMarkTokenBucketImpl(const ScopedMarkTokenBucketImpl&) = delete;
  ScopedMarkTokenBucketImpl& operator=(const ScopedMarkTokenBucketImpl&) =
      delete;

  ~ScopedMarkTokenBucketImpl() override {
    // One failure outweighs any number of successes.
    if (failure_count_ != 0) {
      token_bucket_->DecreaseCapacity();
    } else if (success_count_ != 0) {
      token_bucket_->IncreaseCapacity();
    }
  }

  void GetToken(std::function<void()> closure) override {
    token_bucket_->GetToken(std::move(closure));
  }

  void MarkSuccess() override { ++success_count_; }
  void MarkFailure() override { ++failure_count_; }

 private:
  TokenBucket* const token_bucket_;
  // The destructor reads only whether each count is zero; how large a count grows changes nothing.
  std::int32_t success_count_ = 0;
  std::int32_t failure_count_ = 0;
};

}  // namespace

std::unique_ptr<ScopedMarkTokenBucket> ScopedMarkTokenBucket::Create(
    TokenBucket* token_bucket) {
  return std::make_unique<ScopedMarkTokenBucketImpl>(token_bucket);
}

}  // namespace pelko
