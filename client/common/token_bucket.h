#ifndef PELKO_CLIENT_COMMON_TOKEN_BUCKET_H_
#define PELKO_CLIENT_COMMON_TOKEN_BUCKET_H_

#include <functional>
#include <memory>

#include "apps/haldo/pelko/client/proto/options.pb.h"

namespace pelko {

class TaskExecutor;

// Paces requests: each request takes a fixed number of tokens, and the
// bucket is refilled to its capacity once a second, lazily, when a token is
// asked for. A request that finds the bucket empty waits on the executor
// for the next refill. Success and failure reports tune the capacity.
//
//   bucket->GetToken([this] { SendRequest(); });
//   ...
//   ok ? bucket->IncreaseCapacity() : bucket->DecreaseCapacity();
//
// Single-threaded: every call, and every task the bucket posts, must come
// from one thread at a time.
class TokenBucket {
 public:
  // A bucket whose requests take 1 / `min_qps` tokens and whose capacity is
  // at most `max_qps` requests' worth (at least 1 token). A request takes
  // at least 1 token and at most 3600, an hour of refills at the least
  // capacity: each token it takes or waits for costs a promise and a posted
  // task, so a `min_qps` of 0 or near it would exhaust memory. A `min_qps`
  // above 1 or not a number, and one that would make a request take more
  // than 3600 tokens, are logged at ERROR and replaced by 1 and by 1/3600.
  // `executor` is borrowed and receives the waiting
  // requests' retries; it must outlive the bucket. Retries that run after
  // the bucket is gone do nothing.
  static std::unique_ptr<TokenBucket> Create(
      TaskExecutor* executor, const options::TokenBucketOptions& options);

  virtual ~TokenBucket() = default;

  // Takes one request's tokens and then calls `closure`, which must not be
  // empty, exactly once: before returning when the tokens are there, else
  // from a task of the executor. If the executor stops, a waiting request
  // waits for good.
  virtual void GetToken(std::function<void()> closure) = 0;

  // Reports a successful request: the capacity grows by one request's
  // tokens if the bucket has often been emptied and it has not changed for
  // a long time.
  virtual void IncreaseCapacity() = 0;

  // Reports a failed request: the capacity halves unless it changed a short
  // time ago.
  virtual void DecreaseCapacity() = 0;
};

}  // namespace pelko

#endif  // PELKO_CLIENT_COMMON_TOKEN_BUCKET_H_
