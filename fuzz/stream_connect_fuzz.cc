// The stream transport's delegate over any response body, cut anywhere:
// every cut delivers the messages of the same body in one chunk, cancels
// alike and ends alike. Bodies stay within the pending limit, which is the
// one rule that depends on the cuts.

#include <json/value.h>
#include <json/writer.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "absl/strings/str_cat.h"
#include "apps/haldo/dataservice/proto/status.pb.h"
#include "client/common/testing/recording_metrics_delegate.h"
#include "client/common/testing/recording_network_delegate.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/http_exchange.h"
#include "fuzz/quiet_logging.h"
#include "invalidations/kmq_stream_connect_delegate.h"

namespace {

using pelko::invalidations::internal::KmqStreamConnectDelegate;

// What the delegate did, in order, and whether it cancelled.
struct Transcript {
  std::vector<std::string> events;
  bool cancelled = false;

  bool operator==(const Transcript& other) const {
    return events == other.events && cancelled == other.cancelled;
  }
};

Transcript Connect(const pelko::fuzzing::HttpExchange& exchange,
                   bool in_chunks) {
  pelko::invalidations::RecordingNetworkDelegate network;
  pelko::RecordingMetricsDelegate metrics;
  const auto transport = std::make_shared<int>();  // stands for the transport
  Transcript transcript;
  std::vector<std::string>& events = transcript.events;
  const Json::StreamWriterBuilder writer;
  KmqStreamConnectDelegate delegate(
      transport, &network, &metrics,
      [&events](haldo::ds::Status status) {
        events.push_back("status " + haldo::ds::Status_Name(status));
      },
      [&](const std::string& message_id, const std::string& topic,
          const Json::Value& data) {
        events.push_back(absl::StrCat("message ", message_id, " ", topic, " ",
                                      Json::writeString(writer, data)));
      },
      [&events] { events.push_back("drain"); },
      [&events](haldo::ds::Status status) {
        events.push_back("error " + haldo::ds::Status_Name(status));
      });
  pelko::fuzzing::Report(exchange, in_chunks, &delegate);
  transcript.cancelled = delegate.ShouldCancelRequest();
  return transcript;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pelko::fuzzing::DropLogLines();
  const pelko::fuzzing::HttpExchange exchange =
      pelko::fuzzing::ReadHttpExchange(data, size);
  const Transcript whole = Connect(exchange, false);
  if (exchange.body.stream.size() <=
      static_cast<size_t>(KmqStreamConnectDelegate::kMaxPendingBytes)) {
    PELKO_FUZZ_CHECK(Connect(exchange, true) == whole);
  }
  return 0;
}
