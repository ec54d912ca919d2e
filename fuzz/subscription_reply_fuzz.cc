// The topic subscription service's reply, any code and body, cut anywhere:
// the callback runs exactly once, with the status of the same reply in one
// chunk.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "apps/haldo/dataservice/proto/status.pb.h"
#include "apps/haldo/pelko/client/proto/invalidations.pb.h"
#include "client/common/testing/recording_metrics_delegate.h"
#include "client/common/testing/recording_network_delegate.h"
#include "fuzz/http_exchange.h"
#include "fuzz/quiet_logging.h"
#include "fuzz/single_outcome.h"
#include "invalidations/wempe_subscription_delegate.h"

namespace {

std::vector<haldo::ds::Status> Subscribe(
    const pelko::fuzzing::HttpExchange& exchange, bool in_chunks) {
  pelko::invalidations::RecordingNetworkDelegate network;
  pelko::RecordingMetricsDelegate metrics;
  const auto channel = std::make_shared<int>();  // stands for the channel
  std::vector<haldo::ds::Status> statuses;
  pelko::invalidations::internal::WempeSubscriptionDelegate delegate(
      channel, &network, &metrics, "{}", pelko::KMQ_STREAM,
      [&statuses](haldo::ds::Status status) { statuses.push_back(status); });
  pelko::fuzzing::Report(exchange, in_chunks, &delegate);
  return statuses;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pelko::fuzzing::DropLogLines();
  const pelko::fuzzing::HttpExchange exchange =
      pelko::fuzzing::ReadHttpExchange(data, size);
  pelko::fuzzing::SingleOutcomeWholeOrInChunks(exchange, Subscribe);
  return 0;
}
