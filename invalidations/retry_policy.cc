/*
 * Turns the status of a finished operation into one outcome: run `on_success`, run `on_failure`,
 * or rearm `retry`, either on the shared BackoffTimer or with the OnlineStatusTracker until the
 * network returns. The counting overload first updates the caller's `retry_count` and may stop the
 * cycle at the limit. Otherwise it hands the same arguments to the dispatching overload, so the
 * delay rules live in one place. Timer and tracker are borrowed by reference. `retry` is moved
 * into whichever of them keeps it, or is destroyed unrun when a closure ends the call.
 */
#include "invalidations/retry_policy.h"

#include <cstdint>
#include <functional>
#include <utility>

#include "client/base/location.h"
#include "client/base/logging.h"
#include "client/base/status_text.h"

namespace pelko::invalidations::internal {
namespace {

using ::haldo::ds::Status;

// Only -1 lifts the limit. Any other negative stops at once, because `retry_count` never goes
// below 0: with -5 and a count of 0, `0 >= -5` holds.
constexpr std::int64_t kNoRetryLimit = -1;

}  // namespace

void HandleStatus(BackoffTimer& backoff_timer,
                  OnlineStatusTracker& online_status_tracker, Status status,
                  absl::FunctionRef<void()> on_failure,
                  std::function<void()> retry,
                  absl::FunctionRef<void()> on_success) {
  switch (status) {
    case haldo::ds::SUCCESS:
      // Resetting before the closure runs means anything the closure starts on this timer begins
      // again from the start delay.
      backoff_timer.Reset();
      on_success();
      return;
    case haldo::ds::AUTH_ERROR:
    case haldo::ds::CANCELLED:
      backoff_timer.Reset();
      on_failure();
      return;
    case haldo::ds::UNAVAILABLE_WHILE_OFFLINE:
      // Online, this status leaves the switch silently and takes the delay path below, with no
      // error line.
      if (!online_status_tracker.IsOnline()) {
        // The retry runs as soon as the network is back.
        backoff_timer.Reset();
        online_status_tracker.RunWhenOnline(std::move(retry));
        return;
      }
      break;
    default:
      PELKO_LOG(ERROR) << "WTP failed with error " << StatusText(status)
                       << ", schedule retry";
      break;
  }
  // Backoff advances the delay before posting. From a reset timer the first post uses the start
  // delay, then twice that, and so on up to the limit.
  backoff_timer.Backoff();
  backoff_timer.Schedule(PELKO_HERE, std::move(retry));
}

void HandleStatus(BackoffTimer& backoff_timer,
                  OnlineStatusTracker& online_status_tracker, Status status,
                  std::int64_t max_retries, std::int64_t& retry_count,
                  absl::FunctionRef<void()> on_failure,
                  std::function<void()> retry,
                  absl::FunctionRef<void()> on_success) {
  switch (status) {
    case haldo::ds::SUCCESS:
    case haldo::ds::AUTH_ERROR:
    case haldo::ds::CANCELLED:
      // These statuses end or complete the attempt, so the next failure is counted as the first
      // one.
      retry_count = 0;
      break;
    case haldo::ds::UNAVAILABLE_WHILE_OFFLINE:
      break;
    default:
      // The check comes before the increment. With a limit of 2, counts 0 and 1 let retries go
      // out, and the failure that finds 2 stops.
      if (max_retries != kNoRetryLimit && retry_count >= max_retries) {
        PELKO_LOG(ERROR) << "WTP failed with error " << StatusText(status)
                         << " and exceeded maximum number of retries ("
                         << max_retries << "), stop";
        // Both the count and the delay are reset, so a later failure starts a fresh cycle at the
        // start delay.
        retry_count = 0;
        backoff_timer.Reset();
        on_failure();
        return;
      }
      ++retry_count;
      break;
  }
  HandleStatus(backoff_timer, online_status_tracker, status, on_failure,
               std::move(retry), on_success);
}

}  // namespace pelko::invalidations::internal
