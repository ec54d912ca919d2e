#ifndef PELKO_INVALIDATIONS_TESTING_WTP_TEST_HOST_H_
#define PELKO_INVALIDATIONS_TESTING_WTP_TEST_HOST_H_

// The host of a push channel in tests, played by the recording fixtures: a
// virtual-time executor, an HTTP client that the test answers in the
// services' place, network and metrics delegates and a log provider that
// keep every call. It builds the channel with the stream transport's test
// options and offers the service's side of that transport's exchanges.
//
//   WtpTestHost host;
//   std::unique_ptr<WTP> wtp = host.MakeWtp();
//   wtp->Initialize(WtpAuthData(), on_initialized);
//   host.ReplyWithToken(0, "token-1");
//   wtp->Connect(internal::TokenAuthData("token-1"), on_status, on_change);
//   host.Accept(1);
//   host.http().ReportDataChunk(1, DataRecord("m1", "/topics/a", "{}"));

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "absl/strings/str_cat.h"
#include "absl/strings/string_view.h"
#include "absl/time/time.h"
#include "apps/haldo/dataservice/proto/status.pb.h"
#include "apps/haldo/pelko/client/proto/invalidations.pb.h"
#include "client/base/instrumentation_provider.h"
#include "client/base/logger.h"
#include "client/base/testing/recording_instrumentation_provider.h"
#include "client/base/testing/virtual_time_task_executor.h"
#include "client/common/testing/recording_http_client.h"
#include "client/common/testing/recording_metrics_delegate.h"
#include "client/common/testing/recording_network_delegate.h"
#include "invalidations/testing/kmq_stream_fixture.h"
#include "invalidations/wtp.h"

namespace pelko::invalidations {

// The base address of the topic subscription service in the host's options.
inline constexpr char kTestWempeBaseUri[] = "https://wempe.example";

// The record of one data message sent by `from`, with `data_json` as its
// data; no data member at all when `data_json` is empty.
inline std::string DataRecord(absl::string_view message_id,
                              absl::string_view from,
                              absl::string_view data_json) {
  return internal::StreamRecord(internal::MessageValue(absl::StrCat(
      R"({"message_id":")", message_id, R"(","from":")", from, R"(")",
      data_json.empty() ? "" : absl::StrCat(R"(,"data":)", data_json), "}")));
}

// The record by which the service announces that it will close the stream.
inline std::string DrainingRecord() {
  return internal::StreamRecord(internal::MessageValue(
      R"({"message_type":"control","control_type":"CONNECTION_DRAINING"})"));
}

class WtpTestHost {
 public:
  // Installs the log provider, with every level on, for the host's life.
  WtpTestHost() {
    Logger::SetSink(log_);
    SetGlobalLogLevel(LogLevel::FINE);
  }
  ~WtpTestHost() {
    SetGlobalLogLevel(LogLevel::INFO);
    Logger::SetSink(nullptr);
  }

  WtpTestHost(const WtpTestHost&) = delete;
  WtpTestHost& operator=(const WtpTestHost&) = delete;

  // A channel over the host's objects, choosing its transport by `type`.
  std::unique_ptr<WTP> MakeWtp(WtpImplementationType type = KMQ_STREAM) {
    return std::make_unique<WTP>(
        type, "web-api-key", "app-id", internal::kTestAuthorizedEntity,
        internal::kTestBaseUrl, "https://kmq.example/connection",
        "https://checkin.example", "https://registration.example",
        absl::Seconds(604800), absl::Seconds(60), absl::Seconds(60),
        kTestWempeBaseUri, &network_, &metrics_, &executor_, &http_);
  }

  // Answers request `index` with a whole response: `http_code`, then `body`
  // (when not empty) as one chunk, then a successful end.
  void Reply(std::size_t index, int http_code, absl::string_view body = "") {
    http_.ReportResponseCode(index, http_code);
    if (!body.empty()) http_.ReportDataChunk(index, body);
    http_.Complete(index, haldo::ds::SUCCESS);
  }

  // Answers the token request `index` with `token`.
  void ReplyWithToken(std::size_t index, absl::string_view token) {
    Reply(index, 200, absl::StrCat(R"({"token": ")", token, R"("})"));
  }

  // The service accepts the connect request `index`; its stream stays open.
  void Accept(std::size_t index) { http_.ReportResponseCode(index, 200); }

  // The texts of the raw log records, in order.
  std::vector<std::string> Lines() const { return log_->texts(); }

  // The texts of the records logged from `file_name`, in order.
  std::vector<std::string> LinesOf(absl::string_view file_name) const {
    std::vector<std::string> lines;
    for (const RecordingInstrumentationProvider::Entry& entry :
         log_->entries()) {
      if (entry.location.file_name == file_name) lines.push_back(entry.text);
    }
    return lines;
  }

  VirtualTimeTaskExecutor& executor() { return executor_; }
  RecordingHttpClient& http() { return http_; }
  RecordingNetworkDelegate& network() { return network_; }
  RecordingMetricsDelegate& metrics() { return metrics_; }

 private:
  const std::shared_ptr<RecordingInstrumentationProvider> log_ =
      std::make_shared<RecordingInstrumentationProvider>(
          InstrumentationProvider::kRawRecords);
  VirtualTimeTaskExecutor executor_;
  RecordingHttpClient http_;
  RecordingNetworkDelegate network_;
  RecordingMetricsDelegate metrics_;
};

}  // namespace pelko::invalidations

#endif  // PELKO_INVALIDATIONS_TESTING_WTP_TEST_HOST_H_
