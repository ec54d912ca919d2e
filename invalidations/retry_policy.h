#ifndef PELKO_INVALIDATIONS_RETRY_POLICY_H_
#define PELKO_INVALIDATIONS_RETRY_POLICY_H_

#include <cstdint>
#include <functional>

#include "absl/functional/function_ref.h"
#include "apps/haldo/dataservice/proto/status.pb.h"
#include "client/base/timer.h"
#include "invalidations/online_status_tracker.h"

namespace pelko::invalidations::internal {

// What the push-notification manager does once one of its operations ends
// with `status`:
//
//   SUCCESS                    resets the delay, runs `on_success`
//   AUTH_ERROR, CANCELLED      resets the delay, runs `on_failure`
//   UNAVAILABLE_WHILE_OFFLINE  online: posts `retry` after the next delay;
//                              offline: resets the delay and hands `retry`
//                              to the tracker, to run once online
//   anything else              logs, posts `retry` after the next delay
//
// `retry` is posted, queued or discarded unrun. Every caller shares one
// timer, so one operation's success shortens another's next retry. An error
// raised by a closure leaves through this call.
//
// Defined with the manager, in push_notification_manager.cc: its lines and
// scheduled retries are the manager's, and the level set for the file
// "push_notification_manager" governs them.
void HandleStatus(BackoffTimer& backoff_timer,
                  OnlineStatusTracker& online_status_tracker,
                  haldo::ds::Status status,
                  absl::FunctionRef<void()> on_failure,
                  std::function<void()> retry,
                  absl::FunctionRef<void()> on_success);

// The same, bounding the consecutive retries. `retry_count` counts the
// failures since the last SUCCESS, AUTH_ERROR or CANCELLED, which reset it;
// UNAVAILABLE_WHILE_OFFLINE is not counted. A failure that finds
// `max_retries` already reached stops instead: it resets the count and the
// delay and runs `on_failure`. So `max_retries` N lets N retries go out;
// -1 never stops, and any other negative limit stops at the first failure.
void HandleStatus(BackoffTimer& backoff_timer,
                  OnlineStatusTracker& online_status_tracker,
                  haldo::ds::Status status, std::int64_t max_retries,
                  std::int64_t& retry_count,
                  absl::FunctionRef<void()> on_failure,
                  std::function<void()> retry,
                  absl::FunctionRef<void()> on_success);

}  // namespace pelko::invalidations::internal

#endif  // PELKO_INVALIDATIONS_RETRY_POLICY_H_
