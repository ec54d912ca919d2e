#ifndef PELKO_INVALIDATIONS_TESTING_KMQ_STREAM_FIXTURE_H_
#define PELKO_INVALIDATIONS_TESTING_KMQ_STREAM_FIXTURE_H_

// A stream transport wired to recording host objects, for tests that play
// the messaging stream service through the HTTP client:
//
//   class KmqStreamConnectTest : public KmqStreamFixture {};
//
//   TEST_F(KmqStreamConnectTest, ...) {
//     Connect();
//     client_.ReportResponseCode(0, 200);
//     client_.ReportDataChunk(0, StreamRecord(R"([[1,[{...}]]])"));
//     EXPECT_THAT(events_, ElementsAre("status SUCCESS", "message ..."));
//   }
//
// Log lines of every level are kept while the fixture lives.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "absl/strings/str_cat.h"
#include "absl/strings/string_view.h"
#include "absl/time/time.h"
#include "client/base/instrumentation_provider.h"
#include "client/base/log_level.h"
#include "client/base/testing/scoped_log_capture.h"
#include "client/common/testing/recording_http_client.h"
#include "client/common/testing/recording_metrics_delegate.h"
#include "client/common/testing/recording_network_delegate.h"
#include "invalidations/kmq_stream.h"
#include "invalidations/testing/transport_events.h"
#include "invalidations/wtp_auth_data.h"

namespace pelko::invalidations::internal {

inline constexpr char kTestAuthorizedEntity[] = "123456789012";
inline constexpr char kTestBaseUrl[] = "https://kmq.example/stream";

// One record of the message stream: its length line, then `value`.
inline std::string StreamRecord(absl::string_view value) {
  return absl::StrCat(value.size(), "\n", value);
}

// The value of a record holding one message, `message_json`.
inline std::string MessageValue(absl::string_view message_json) {
  return absl::StrCat("[[1,[", message_json, "]]]");
}

// Auth data as the stream transport hands it out.
inline WtpAuthData TokenAuthData(const std::string& token) {
  WtpAuthData auth_data;
  auth_data.token.set_value(token);
  auth_data.token.set_creation_time_ms(1);
  return auth_data;
}

// The record of one data message sent by `from`, with `data_json` as its
// data; no data member at all when `data_json` is empty.
inline std::string DataRecord(absl::string_view message_id,
                              absl::string_view from,
                              absl::string_view data_json) {
  return StreamRecord(MessageValue(absl::StrCat(
      R"({"message_id":")", message_id, R"(","from":")", from, R"(")",
      data_json.empty() ? "" : absl::StrCat(R"(,"data":)", data_json), "}")));
}

// The record by which the service announces that it will close the stream.
inline std::string DrainingRecord() {
  return StreamRecord(MessageValue(
      R"({"message_type":"control","control_type":"CONNECTION_DRAINING"})"));
}

class KmqStreamFixture : public testing::Test {
 protected:
  // Opens the stream; see ConnectNoting for what `events_` receives.
  std::shared_ptr<std::atomic<bool>> Connect(
      const WtpAuthData& auth_data = TokenAuthData("tok")) {
    return ConnectNoting(stream_, auth_data, &events_);
  }

  const ScopedLogCapture log_{InstrumentationProvider::kFormattedLines,
                              LogLevel::FINE};
  RecordingMetricsDelegate metrics_;
  RecordingNetworkDelegate network_;
  RecordingHttpClient client_;
  KmqStream stream_{kTestAuthorizedEntity,
                    kTestBaseUrl,
                    absl::Seconds(604800),
                    absl::Seconds(60),
                    &network_,
                    &metrics_,
                    &client_};
  std::vector<std::string> events_;
};

}  // namespace pelko::invalidations::internal

#endif  // PELKO_INVALIDATIONS_TESTING_KMQ_STREAM_FIXTURE_H_
