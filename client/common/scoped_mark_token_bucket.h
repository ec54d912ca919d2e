#ifndef PELKO_CLIENT_COMMON_SCOPED_MARK_TOKEN_BUCKET_H_
#define PELKO_CLIENT_COMMON_SCOPED_MARK_TOKEN_BUCKET_H_

#include <functional>
#include <memory>

#include "client/common/token_bucket.h"

namespace pelko {

// Collects the outcomes of one piece of work and reports them to a token
// bucket once, when it goes away: any failure decreases the bucket's
// capacity; otherwise any success increases it; no mark reports nothing.
//
//   auto scoped = ScopedMarkTokenBucket::Create(bucket);
//   scoped->GetToken([&] { SendRequest(); });
//   ...
//   scoped->MarkSuccess();  // or MarkFailure()
class ScopedMarkTokenBucket {
 public:
  // `token_bucket` is borrowed and must outlive the wrapper.
  static std::unique_ptr<ScopedMarkTokenBucket> Create(
      TokenBucket* token_bucket);

  virtual ~ScopedMarkTokenBucket() = default;

  // The wrapped bucket's GetToken.
  virtual void GetToken(std::function<void()> closure) = 0;

  virtual void MarkSuccess() = 0;
  virtual void MarkFailure() = 0;
};

}  // namespace pelko

#endif  // PELKO_CLIENT_COMMON_SCOPED_MARK_TOKEN_BUCKET_H_
