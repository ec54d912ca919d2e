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
#include "client/base/log_level.h"
#include "client/base/testing/scoped_log_capture.h"
#include "client/base/testing/virtual_time_task_executor.h"
#include "client/common/testing/recording_http_client.h"
#include "client/common/testing/recording_metrics_delegate.h"
#include "client/common/testing/recording_network_delegate.h"
#include "invalidations/testing/kmq_stream_fixture.h"
#include "invalidations/wtp.h"

namespace pelko::invalidations {

// The base address of the topic subscription service in the host's options.
inline constexpr char kTestWempeBaseUri[] = "https://wempe.example";

using internal::DataRecord;
using internal::DrainingRecord;

class WtpTestHost {
 public:
  WtpTestHost() = default;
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

  // Answers request `index` with a whole response; see
  // RecordingHttpClient::Reply.
  void Reply(std::size_t index, int http_code, absl::string_view body = "") {
    http_.Reply(index, http_code, body);
  }

  // Answers the token request `index` with `token`.
  void ReplyWithToken(std::size_t index, absl::string_view token) {
    Reply(index, 200, absl::StrCat(R"({"token": ")", token, R"("})"));
  }

  // The service accepts the connect request `index`; its stream stays open.
  void Accept(std::size_t index) { http_.ReportResponseCode(index, 200); }

  // The texts of the raw log records, in order.
  std::vector<std::string> Lines() const { return log_.texts(); }

  // The texts of the records logged from `file_name`, in order.
  std::vector<std::string> LinesOf(absl::string_view file_name) const {
    return log_.TextsFrom(file_name);
  }

  VirtualTimeTaskExecutor& executor() { return executor_; }
  RecordingHttpClient& http() { return http_; }
  RecordingNetworkDelegate& network() { return network_; }
  RecordingMetricsDelegate& metrics() { return metrics_; }

 private:
  // Every level on, for the host's life.
  const ScopedLogCapture log_{InstrumentationProvider::kRawRecords,
                              LogLevel::FINE};
  VirtualTimeTaskExecutor executor_;
  RecordingHttpClient http_;
  RecordingNetworkDelegate network_;
  RecordingMetricsDelegate metrics_;
};

}  // namespace pelko::invalidations

#endif  // PELKO_INVALIDATIONS_TESTING_WTP_TEST_HOST_H_
