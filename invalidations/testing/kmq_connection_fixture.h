#ifndef PELKO_INVALIDATIONS_TESTING_KMQ_CONNECTION_FIXTURE_H_
#define PELKO_INVALIDATIONS_TESTING_KMQ_CONNECTION_FIXTURE_H_

// A connection transport wired to recording host objects, for tests that
// play the check-in, registration and connection services through the HTTP
// client:
//
//   class KmqConnectionInitializeTest : public KmqConnectionFixture {};
//
//   TEST_F(KmqConnectionInitializeTest, ...) {
//     Initialize(WtpAuthData());
//     Reply(0, 200, R"({"marlock_id": "1", ...})");
//     Reply(1, 200, "token=abc");
//     EXPECT_THAT(events_, ElementsAre("initialize SUCCESS 1 s v abc"));
//   }
//
// Log lines of every level are kept while the fixture lives.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "absl/strings/str_cat.h"
#include "absl/time/clock.h"
#include "absl/time/time.h"
#include "apps/haldo/dataservice/proto/status.pb.h"
#include "client/base/instrumentation_provider.h"
#include "client/base/log_level.h"
#include "client/base/testing/scoped_log_capture.h"
#include "client/common/testing/recording_http_client.h"
#include "client/common/testing/recording_metrics_delegate.h"
#include "client/common/testing/recording_network_delegate.h"
#include "invalidations/kmq_connection.h"
#include "invalidations/testing/transport_events.h"
#include "invalidations/wtp_auth_data.h"

namespace pelko::invalidations::internal {

inline constexpr char kConnectionTestApiKey[] = "web-api-key";
inline constexpr char kConnectionTestApp[] = "com.example.client";
inline constexpr char kConnectionTestSender[] = "123456789012";
inline constexpr char kConnectionTestBaseUrl[] = "https://kmq.example/";
inline constexpr char kCheckinTestBaseUrl[] = "https://checkin.example";
inline constexpr char kRegistrationTestBaseUrl[] = "https://register.example";

inline WtpCredentials TestCredentials() {
  WtpCredentials credentials;
  credentials.set_client_id("4242");
  credentials.set_security_token("s3cr3t");
  credentials.set_version_info("v9");
  return credentials;
}

// Credentials and a token made now: what the transport can reuse.
inline WtpAuthData ReusableAuthData() {
  WtpAuthData auth_data;
  auth_data.credentials = TestCredentials();
  auth_data.token.set_value("tok");
  auth_data.token.set_creation_time_ms(absl::ToUnixMillis(absl::Now()));
  return auth_data;
}

class KmqConnectionFixture : public testing::Test {
 protected:
  static constexpr absl::Duration kTokenTtl = absl::Hours(168);
  static constexpr absl::Duration kMaxIdle = absl::Seconds(60);

  // Each outcome is noted in `events_` as
  // "initialize <STATUS> <client id> <security token> <version info>
  // <token>", empty values as "-".
  void Initialize(const WtpAuthData& partial_auth_data) {
    connection_->Initialize(partial_auth_data, [this](haldo::ds::Status status,
                                                      const WtpAuthData& data) {
      events_.push_back(absl::StrCat("initialize ",
                                     haldo::ds::Status_Name(status), " ",
                                     Dash(data.credentials.client_id()), " ",
                                     Dash(data.credentials.security_token()),
                                     " ", Dash(data.credentials.version_info()),
                                     " ", Dash(data.token.value())));
      last_auth_data_ = data;
    });
  }

  // Notes "purge <STATUS>".
  void PurgeAuthData(const WtpAuthData& auth_data) {
    connection_->PurgeAuthData(auth_data, [this](haldo::ds::Status status) {
      events_.push_back("purge " + haldo::ds::Status_Name(status));
    });
  }

  // Notes "ack <STATUS>".
  void Ack(const WtpAuthData& auth_data, const std::string& message_id) {
    connection_->Ack(auth_data, message_id, [this](haldo::ds::Status status) {
      events_.push_back("ack " + haldo::ds::Status_Name(status));
    });
  }

  // Opens the downstream request; see ConnectNoting for what `events_`
  // receives.
  std::shared_ptr<std::atomic<bool>> Connect(
      const WtpAuthData& auth_data = ReusableAuthData()) {
    return ConnectNoting(*connection_, auth_data, &events_);
  }

  const ScopedLogCapture log_{InstrumentationProvider::kFormattedLines,
                              LogLevel::FINE};
  RecordingMetricsDelegate metrics_;
  RecordingNetworkDelegate network_;
  RecordingHttpClient client_;
  std::unique_ptr<KmqConnection> connection_ = std::make_unique<KmqConnection>(
      kConnectionTestApiKey, kConnectionTestApp, kConnectionTestSender,
      kConnectionTestBaseUrl, kCheckinTestBaseUrl, kRegistrationTestBaseUrl,
      kTokenTtl, kMaxIdle, &network_, &metrics_, &client_);
  std::vector<std::string> events_;
  WtpAuthData last_auth_data_;

 private:
  static std::string Dash(const std::string& value) {
    return value.empty() ? "-" : value;
  }
};

}  // namespace pelko::invalidations::internal

#endif  // PELKO_INVALIDATIONS_TESTING_KMQ_CONNECTION_FIXTURE_H_
