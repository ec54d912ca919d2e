// The device check-in reply, any code and body, cut anywhere: the callback
// runs exactly once, with the outcome of the same reply in one chunk, and
// full credentials exactly on success.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "apps/haldo/dataservice/proto/status.pb.h"
#include "apps/haldo/pelko/client/proto/invalidations.pb.h"
#include "client/common/testing/recording_metrics_delegate.h"
#include "client/common/testing/recording_network_delegate.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/http_exchange.h"
#include "fuzz/quiet_logging.h"
#include "fuzz/single_outcome.h"
#include "invalidations/kmq_connection_checkin_delegate.h"

namespace {

// Each outcome: the status and the three credentials.
using Outcome =
    std::tuple<haldo::ds::Status, std::string, std::string, std::string>;

std::vector<Outcome> CheckIn(const pelko::fuzzing::HttpExchange& exchange,
                             bool in_chunks) {
  pelko::invalidations::RecordingNetworkDelegate network;
  pelko::RecordingMetricsDelegate metrics;
  const auto transport = std::make_shared<int>();  // stands for the transport
  std::vector<Outcome> outcomes;
  pelko::invalidations::internal::CheckinDelegate delegate(
      transport, &network, &metrics, "{}",
      [&outcomes](haldo::ds::Status status,
                  const pelko::WtpCredentials& credentials) {
        outcomes.emplace_back(status, credentials.client_id(),
                              credentials.security_token(),
                              credentials.version_info());
      });
  pelko::fuzzing::Report(exchange, in_chunks, &delegate);
  return outcomes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pelko::fuzzing::DropLogLines();
  const pelko::fuzzing::HttpExchange exchange =
      pelko::fuzzing::ReadHttpExchange(data, size);
  const auto [status, client_id, security_token, version_info] =
      pelko::fuzzing::SingleOutcomeWholeOrInChunks(exchange, CheckIn);
  PELKO_FUZZ_CHECK(
      (status == haldo::ds::SUCCESS) ==
      (!client_id.empty() && !security_token.empty() && !version_info.empty()));
  return 0;
}
