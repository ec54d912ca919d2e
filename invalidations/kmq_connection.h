#ifndef PELKO_INVALIDATIONS_KMQ_CONNECTION_H_
#define PELKO_INVALIDATIONS_KMQ_CONNECTION_H_

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "absl/time/time.h"
#include "apps/haldo/pelko/client/proto/invalidations.pb.h"
#include "client/base/alive_token.h"
#include "client/common/http_client.h"
#include "client/common/metrics_delegate.h"
#include "client/common/network_delegate.h"
#include "client/common/request_context.h"
#include "invalidations/kmq_connection_registrar.h"
#include "invalidations/wtp_auth_data.h"
#include "invalidations/wtp_implementation.h"

namespace pelko::invalidations::internal {

// The connection transport of the push channel. It works with device
// credentials, which it obtains by checking the device in, and a token,
// which it obtains by registering the device:
//
//   POST <check-in base>/checkin                  credentials (Initialize)
//   POST <registration base>/register             a token (Initialize), or
//                                                 deletion (PurgeAuthData)
//   GET  <connection base>/v1alpha1:connectDownstream   messages (Connect)
//   POST <connection base>/v1alpha1:ack           one per message (Ack)
//
// The last two carry the web API key and the credentials in their headers.
// All go through the host's HTTP client. A reply may arrive after the
// transport is gone: its delegate then reports nothing and asks no host
// object, and a check-in reply registers nothing. Until then the three host
// objects must be there.
class KmqConnection : public WtpImplementation {
 public:
  // `app_identifier` and `authorized_entity` are sent as the registration's
  // app and sender. A token older than `token_ttl` is not reused;
  // `max_idle` is the idle limit of the downstream request.
  KmqConnection(std::string web_api_key, std::string app_identifier,
                std::string authorized_entity, std::string connection_base_url,
                std::string checkin_base_url, std::string registration_base_url,
                absl::Duration token_ttl, absl::Duration max_idle,
                NetworkDelegate* network_delegate,
                MetricsDelegate* metrics_delegate, HttpClient* http_client);

  KmqConnection(const KmqConnection&) = delete;
  KmqConnection& operator=(const KmqConnection&) = delete;

  // True when all three credentials and the token are there and the token
  // is younger than the time to live, to the millisecond.
  bool CanReuseAuthData(const WtpAuthData& auth_data) override;

  // Checks the device in, unless the credentials of `partial_auth_data` are
  // complete, then registers it. `callback` receives SUCCESS with the
  // credentials and the new token; after a failed registration the
  // credentials with an empty token, after a failed check-in nothing.
  void Initialize(const WtpAuthData& partial_auth_data,
                  InitializeCallback callback) override;

  // Opens the downstream request; see KmqConnectionConnectDelegate for how
  // the callbacks are called.
  std::shared_ptr<std::atomic<bool>> Connect(
      const WtpAuthData& auth_data, StatusCallback status_callback,
      MessageCallback message_callback, DrainCallback drain_callback,
      StatusCallback error_callback) override;

  void Ack(const WtpAuthData& auth_data, const std::string& message_id,
           StatusCallback callback) override;

  // Deletes the device's registration. Without complete credentials there
  // is none: reports SUCCESS before returning and sends nothing.
  void PurgeAuthData(const WtpAuthData& auth_data,
                     StatusCallback callback) override;

 private:
  // A request to <connection base URL><path> with the headers of the
  // downstream and acknowledgement requests, in order.
  RequestContext ConnectionRequest(const char* path,
                                   const WtpCredentials& credentials) const;

  const std::string web_api_key_;
  const std::string connection_base_url_;
  const std::string checkin_base_url_;
  const absl::Duration token_ttl_;
  const absl::Duration max_idle_;
  NetworkDelegate* const network_delegate_;
  MetricsDelegate* const metrics_delegate_;
  HttpClient* const http_client_;
  const KmqConnectionRegistrar registrar_;
  // Watched by every delegate; declared last.
  const AliveToken<KmqConnection> alive_{this};
};

// The Authorization value of the downstream and acknowledgement requests:
// "checkin <client id>:<security token> <version info>".
std::string CheckinAuthorization(const WtpCredentials& credentials);

// Whether a token made at `creation_time_ms` (Unix milliseconds) is younger
// than `time_to_live` at `now`.
bool IsTokenFresh(int64_t creation_time_ms, absl::Duration time_to_live,
                  absl::Time now);

}  // namespace pelko::invalidations::internal

#endif  // PELKO_INVALIDATIONS_KMQ_CONNECTION_H_
