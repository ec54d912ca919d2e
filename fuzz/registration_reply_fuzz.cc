// The device registration reply, any code and body, cut anywhere: the
// callback runs exactly once, with the outcome of the same reply in one
// chunk, and a token only on success.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "apps/haldo/dataservice/proto/status.pb.h"
#include "apps/haldo/pelko/client/proto/invalidations.pb.h"
#include "client/common/testing/recording_http_client.h"
#include "client/common/testing/recording_metrics_delegate.h"
#include "client/common/testing/recording_network_delegate.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/http_exchange.h"
#include "fuzz/quiet_logging.h"
#include "fuzz/single_outcome.h"
#include "invalidations/kmq_connection_registrar.h"

namespace {

using pelko::invalidations::internal::KmqConnectionRegistrar;

// Each outcome: the status and the token handed out.
using Outcomes = std::vector<std::pair<haldo::ds::Status, std::string>>;

Outcomes Register(const pelko::fuzzing::HttpExchange& exchange,
                  bool in_chunks) {
  pelko::invalidations::RecordingNetworkDelegate network;
  pelko::RecordingMetricsDelegate metrics;
  pelko::RecordingHttpClient client;
  const KmqConnectionRegistrar registrar("com.example.client", "123456789012",
                                         "https://register.example", &network,
                                         &metrics, &client);
  pelko::WtpCredentials credentials;
  credentials.set_client_id("4242");
  credentials.set_security_token("s3cr3t");
  credentials.set_version_info("v9");
  Outcomes outcomes;
  registrar.Register(
      credentials, KmqConnectionRegistrar::Action::kRegister,
      [&outcomes](haldo::ds::Status status, const pelko::WtpToken& token) {
        outcomes.emplace_back(status, token.value());
      });
  PELKO_FUZZ_CHECK(client.size() == 1);
  pelko::fuzzing::Report(exchange, in_chunks, client.request(0).delegate.get());
  return outcomes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pelko::fuzzing::DropLogLines();
  const pelko::fuzzing::HttpExchange exchange =
      pelko::fuzzing::ReadHttpExchange(data, size);
  const auto [status, token] =
      pelko::fuzzing::SingleOutcomeWholeOrInChunks(exchange, Register);
  PELKO_FUZZ_CHECK((status == haldo::ds::SUCCESS) == !token.empty());

  // The reply's token, read alone.
  pelko::invalidations::internal::RegistrationTokenFromReply(
      exchange.body.stream);
  return 0;
}
