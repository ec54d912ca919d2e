/*
 * Checks that a default-built PushNotificationManagerOptions points at no real service. The web
 * key and app identifier are empty, the sender number is twelve digits and every base URI is an
 * https origin under .invalid. The idle durations are the documented sixty seconds, and the three
 * backoff fields are zero.
 */
#include "invalidations/push_notification_manager_options.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "absl/strings/ascii.h"
#include "absl/strings/match.h"
#include "absl/strings/string_view.h"
#include "absl/strings/strip.h"
#include "absl/time/time.h"

namespace pelko::invalidations {
namespace {

using ::testing::IsEmpty;
using ::testing::SizeIs;

// An https origin under the reserved ".invalid" domain: scheme and host
// name only, no path, no trailing slash.
bool IsReservedHttpsOrigin(absl::string_view uri) {
  if (!absl::ConsumePrefix(&uri, "https://")) return false;
  return !uri.empty() && !absl::StrContains(uri, '/') &&
         absl::EndsWith(uri, ".invalid");
}

TEST(PushNotificationManagerOptionsTest, DefaultsNameNoRealService) {
  const PushNotificationManagerOptions options;

  EXPECT_EQ(options.wtp_implementation_type, KMQ_STREAM);
  EXPECT_THAT(options.wtp_web_api_key, IsEmpty());
  EXPECT_THAT(options.app_identifier, IsEmpty());
  // Only the shape of the sender number is checked: twelve ASCII digits.
  EXPECT_THAT(options.wtp_authorized_entity, SizeIs(12));
  for (const char c : options.wtp_authorized_entity) {
    EXPECT_TRUE(absl::ascii_isdigit(c)) << options.wtp_authorized_entity;
  }
  for (const std::string& uri :
       {options.kmq_stream_base_uri, options.kmq_connection_base_uri,
        options.device_checkin_base_uri, options.device_registration_base_uri,
        options.wempe_base_uri}) {
    EXPECT_TRUE(IsReservedHttpsOrigin(uri)) << uri;
  }
  // Seven days: 7 × 24 × 3600 = 604800 seconds.
  EXPECT_EQ(options.wtp_token_ttl, absl::Seconds(604800));
  EXPECT_EQ(options.kmq_stream_max_idle, absl::Seconds(60));
  EXPECT_EQ(options.kmq_connection_max_idle, absl::Seconds(60));
  EXPECT_EQ(options.exponential_backoff_start, absl::ZeroDuration());
  EXPECT_EQ(options.exponential_backoff_limit, absl::ZeroDuration());
  EXPECT_EQ(options.exponential_backoff_multiplier, 0);
}

}  // namespace
}  // namespace pelko::invalidations
