// The stream transport's token reply, any code and body, cut anywhere: the
// Initialize callback runs exactly once, with the outcome of the same reply
// in one chunk.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "absl/time/time.h"
#include "apps/haldo/dataservice/proto/status.pb.h"
#include "client/common/testing/recording_http_client.h"
#include "client/common/testing/recording_metrics_delegate.h"
#include "client/common/testing/recording_network_delegate.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/http_exchange.h"
#include "fuzz/quiet_logging.h"
#include "fuzz/single_outcome.h"
#include "invalidations/kmq_stream.h"
#include "invalidations/wtp_auth_data.h"

namespace {

using pelko::invalidations::WtpAuthData;

// Each outcome: the status and the token handed out.
using Outcomes = std::vector<std::pair<haldo::ds::Status, std::string>>;

// Builds a fresh KmqStream over recording delegates and a recording HTTP client, and starts
// Initialize. It then feeds the exchange, whole or cut, to the request that Initialize made. It
// returns every callback run, so a missing or repeated run shows in the vector's size.
Outcomes RequestToken(const pelko::fuzzing::HttpExchange& exchange,
                      bool in_chunks) {
  pelko::invalidations::RecordingNetworkDelegate network;
  pelko::RecordingMetricsDelegate metrics;
  pelko::RecordingHttpClient client;
  pelko::invalidations::internal::KmqStream stream(
      "123456789012", "https://kmq.example/stream", absl::Hours(168),
      absl::Seconds(60), &network, &metrics, &client);
  Outcomes outcomes;
  stream.Initialize(WtpAuthData(), [&outcomes](haldo::ds::Status status,
                                               const WtpAuthData& auth_data) {
    // The token is kept exactly as handed out, including when it is empty, so the success check
    // below can see it.
    outcomes.emplace_back(status, auth_data.token.value());
  });
  // Initialize must have sent exactly one request by now, because the reply goes to request 0's
  // delegate.
  PELKO_FUZZ_CHECK(client.size() == 1);
  pelko::fuzzing::Report(exchange, in_chunks, client.request(0).delegate.get());
  return outcomes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pelko::fuzzing::DropLogLines();
  const pelko::fuzzing::HttpExchange exchange =
      pelko::fuzzing::ReadHttpExchange(data, size);
  // The structured binding needs a single outcome, so this returns only once the whole and chunked
  // runs yield one matching pair.
  const auto [status, token] =
      pelko::fuzzing::SingleOutcomeWholeOrInChunks(exchange, RequestToken);
  // Success and a non-empty token must go together: a failed reply hands out no token, and a
  // successful one never hands out an empty one.
  PELKO_FUZZ_CHECK((status == haldo::ds::SUCCESS) == !token.empty());
  return 0;
}
