#ifndef PELKO_INVALIDATIONS_TESTING_PUSH_NOTIFICATION_MANAGER_FIXTURE_H_
#define PELKO_INVALIDATIONS_TESTING_PUSH_NOTIFICATION_MANAGER_FIXTURE_H_

// A push-notification manager run end to end by a recording host (virtual
// time, network, metrics, log) against scripted services:
//
//   class PushNotificationManagerTest : public PushNotificationManagerFixture {
//   };
//
//   TEST_F(PushNotificationManagerTest, ...) {
//     Start(WtpAuthData());
//     service_.GrantToken("token-1");
//     service_.AcceptConnection();
//     EXPECT_THAT(events_, ElementsAre("connection SUCCESS token-1"));
//   }
//
// Retries start at 1 s and double up to 10 s.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/time/clock.h"
#include "absl/time/time.h"
#include "apps/haldo/dataservice/proto/status.pb.h"
#include "apps/haldo/pelko/client/proto/invalidations.pb.h"
#include "invalidations/push_notification_manager.h"
#include "invalidations/push_notification_manager_options.h"
#include "invalidations/testing/scripted_messaging_service.h"
#include "invalidations/testing/wtp_test_host.h"
#include "invalidations/wtp_auth_data.h"

namespace pelko::invalidations {

class PushNotificationManagerFixture : public testing::Test {
 protected:
  using Exchange = ScriptedMessagingService::Exchange;

  static PushNotificationManagerOptions TestOptions(
      WtpImplementationType type = KMQ_STREAM) {
    PushNotificationManagerOptions options;
    options.wtp_implementation_type = type;
    options.exponential_backoff_start = absl::Seconds(1);
    options.exponential_backoff_limit = absl::Seconds(10);
    options.exponential_backoff_multiplier = 2;
    return options;
  }

  // A token alone: what the stream transport reuses.
  static WtpAuthData StreamAuthData(const std::string& token = "stored") {
    WtpAuthData auth_data;
    auth_data.token.set_value(token);
    auth_data.token.set_creation_time_ms(1);
    return auth_data;
  }

  // Credentials from a check-in, with a fresh token when `token` is not
  // empty: what the connection transport reuses.
  static WtpAuthData ConnectionAuthData(const std::string& token = "stored") {
    WtpAuthData auth_data;
    auth_data.credentials.set_client_id("4242");
    auth_data.credentials.set_security_token("secret");
    auth_data.credentials.set_version_info("v1");
    if (!token.empty()) {
      auth_data.token.set_value(token);
      auth_data.token.set_creation_time_ms(absl::ToUnixMillis(absl::Now()));
    }
    return auth_data;
  }

  PushNotificationManagerFixture() : manager_(MakeManager()) {}

  // A manager over the host's objects, built as the host is set up now.
  std::unique_ptr<PushNotificationManager> MakeManager(
      const PushNotificationManagerOptions& options = TestOptions()) {
    return std::make_unique<PushNotificationManager>(
        options, &host_.network(), &host_.metrics(), &host_.executor(),
        &host_.http());
  }

  // Starts with callbacks that note "connection <STATUS> <token value>",
  // "notification <topic> <version>" and "failure <STATUS>".
  void Start(const WtpAuthData& auth_data, std::int64_t max_retries = -1) {
    manager_->Start(
        auth_data, max_retries,
        [this](haldo::ds::Status status, const WtpAuthData& used) {
          events_.push_back(absl::StrCat("connection ", Name(status), " ",
                                         used.token.value()));
        },
        [this](const std::string& topic, std::int64_t version) {
          events_.push_back(absl::StrCat("notification ", topic, " ", version));
        },
        Note("failure"));
  }

  // A callback that notes "<what> <STATUS>".
  PushNotificationManager::StatusCallback Note(const std::string& what) {
    return [this, what](haldo::ds::Status status) {
      events_.push_back(absl::StrCat(what, " ", Name(status)));
    };
  }

  // The lines that the retry policy logged.
  std::vector<std::string> PolicyLines() const {
    std::vector<std::string> lines;
    for (std::string& line : host_.LinesOf("push_notification_manager.cc")) {
      if (absl::StartsWith(line, "WTP failed with error ")) {
        lines.push_back(std::move(line));
      }
    }
    return lines;
  }

  // The delays of the retries scheduled so far, as the retry timer logged
  // them; unlike the executor's, without the token bucket's waits.
  std::vector<std::string> ScheduledRetries() const {
    return host_.LinesOf("timer.cc");
  }

  static std::string Name(haldo::ds::Status status) {
    return haldo::ds::Status_Name(status);
  }

  WtpTestHost host_;
  ScriptedMessagingService service_{host_.http()};
  std::unique_ptr<PushNotificationManager> manager_;
  std::vector<std::string> events_;
};

}  // namespace pelko::invalidations

#endif  // PELKO_INVALIDATIONS_TESTING_PUSH_NOTIFICATION_MANAGER_FIXTURE_H_
