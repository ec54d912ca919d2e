#ifndef PELKO_INVALIDATIONS_PUSH_NOTIFICATION_MANAGER_OPTIONS_H_
#define PELKO_INVALIDATIONS_PUSH_NOTIFICATION_MANAGER_OPTIONS_H_

#include <cstdint>
#include <string>

#include "absl/time/time.h"
#include "apps/haldo/pelko/client/proto/invalidations.pb.h"

namespace pelko::invalidations {

// How the host configures a PushNotificationManager. A plain record: nothing
// checks a value when it is set, and the manager reads it once, when it is
// built.
//
// The defaults name no real service: the base addresses lie under the
// reserved ".invalid" domain and the sender number is a placeholder, so a
// host sets the values of its deployment. The three backoff fields have no
// useful default at all; the manager reports each one left at zero.
struct PushNotificationManagerOptions {
  // The push channel and its transports, in the order the channel takes
  // them.
  WtpImplementationType wtp_implementation_type = KMQ_STREAM;
  std::string wtp_web_api_key;
  std::string app_identifier;
  // The messaging sender number; also a path segment of every topic
  // subscription request.
  std::string wtp_authorized_entity = "000000000000";
  std::string kmq_stream_base_uri = "https://stream.push.invalid";
  std::string kmq_connection_base_uri = "https://connection.push.invalid";
  std::string device_checkin_base_uri = "https://checkin.push.invalid";
  std::string device_registration_base_uri =
      "https://registration.push.invalid";
  // The lifetime of a push token.
  absl::Duration wtp_token_ttl = absl::Hours(7 * 24);
  // How long each transport's connection request may go without data.
  absl::Duration kmq_stream_max_idle = absl::Seconds(60);
  absl::Duration kmq_connection_max_idle = absl::Seconds(60);
  // The per-user topic subscription service.
  std::string wempe_base_uri = "https://topics.push.invalid";

  // The manager's retry delay: it starts at `exponential_backoff_start` and
  // grows by `exponential_backoff_multiplier` at each retry, up to
  // `exponential_backoff_limit`.
  absl::Duration exponential_backoff_start = absl::ZeroDuration();
  absl::Duration exponential_backoff_limit = absl::ZeroDuration();
  std::int64_t exponential_backoff_multiplier = 0;
};

}  // namespace pelko::invalidations

#endif  // PELKO_INVALIDATIONS_PUSH_NOTIFICATION_MANAGER_OPTIONS_H_
