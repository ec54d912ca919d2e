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
#include <json/value.h>
#include <json/writer.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "absl/strings/ascii.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/string_view.h"
#include "absl/time/time.h"
#include "apps/haldo/dataservice/proto/status.pb.h"
#include "client/base/logger.h"
#include "client/base/testing/recording_instrumentation_provider.h"
#include "client/common/testing/recording_http_client.h"
#include "client/common/testing/recording_metrics_delegate.h"
#include "client/common/testing/recording_network_delegate.h"
#include "invalidations/kmq_stream.h"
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

// Compact JSON text of `value`.
inline std::string JsonString(const Json::Value& value) {
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  return Json::writeString(builder, value);
}

class KmqStreamFixture : public testing::Test {
 protected:
  KmqStreamFixture() {
    Logger::SetSink(log_);
    SetGlobalLogLevel(LogLevel::FINE);
  }
  ~KmqStreamFixture() override {
    SetGlobalLogLevel(LogLevel::INFO);
    Logger::SetSink(nullptr);
  }

  // Opens the stream; every callback is noted in `events_` as
  // "status <NAME>", "message <id> <topic> <data as JSON>", "drain" or
  // "error <NAME>".
  std::shared_ptr<std::atomic<bool>> Connect(
      const WtpAuthData& auth_data = TokenAuthData("tok")) {
    return stream_.Connect(
        auth_data,
        [this](haldo::ds::Status status) {
          events_.push_back("status " + haldo::ds::Status_Name(status));
        },
        [this](const std::string& message_id, const std::string& topic,
               const Json::Value& data) {
          events_.push_back(absl::StrCat("message ", message_id, " ", topic,
                                         " ", JsonString(data)));
        },
        [this] { events_.push_back("drain"); },
        [this](haldo::ds::Status status) {
          events_.push_back("error " + haldo::ds::Status_Name(status));
        });
  }

  // Each line logged so far as "<function> <message>": without the thread,
  // file and line fields.
  std::vector<std::string> LogLines() const {
    std::vector<std::string> lines;
    for (const std::string& text : log_->texts()) {
      absl::string_view line = text;
      line.remove_prefix(line.find(".cc:") + 4);
      while (!line.empty() && absl::ascii_isdigit(line.front())) {
        line.remove_prefix(1);
      }
      line.remove_prefix(1);  // the ':' before the function
      lines.emplace_back(line);
    }
    return lines;
  }

  const std::shared_ptr<RecordingInstrumentationProvider> log_ =
      std::make_shared<RecordingInstrumentationProvider>();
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
