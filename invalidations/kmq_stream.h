#ifndef PELKO_INVALIDATIONS_KMQ_STREAM_H_
#define PELKO_INVALIDATIONS_KMQ_STREAM_H_

#include <atomic>
#include <memory>
#include <string>

#include "absl/time/time.h"
#include "client/base/alive_token.h"
#include "client/common/http_client.h"
#include "client/common/metrics_delegate.h"
#include "client/common/network_delegate.h"
#include "invalidations/wtp_auth_data.h"
#include "invalidations/wtp_implementation.h"

namespace pelko::invalidations::internal {

// The stream transport of the push channel: three plain HTTP exchanges with
// the messaging stream endpoint, all sent through the host's HTTP client.
//
//   POST <base>/kmq/connect/subscribe       a new token (Initialize)
//   GET  <base>/kmq/connect/bind?token=...  the message stream (Connect)
//   POST <base>/kmq/connect/ack             one per delivered message (Ack)
//
// Its auth data is a token alone: the credentials stay empty, and there is
// no registration to delete. The transport keeps no state after
// construction; each exchange lives in its delegate. A request may complete
// after the transport is gone: its delegate then reports nothing and asks no
// host object. Until then the three host objects must be there.
class KmqStream : public WtpImplementation {
 public:
  // `authorized_entity` is the sender identity asked for a token, `base_url`
  // the stream endpoint. `token_ttl` travels with each token request in
  // whole seconds; `max_idle` is the idle limit of the stream request.
  KmqStream(std::string authorized_entity, std::string base_url,
            absl::Duration token_ttl, absl::Duration max_idle,
            NetworkDelegate* network_delegate,
            MetricsDelegate* metrics_delegate, HttpClient* http_client);

  KmqStream(const KmqStream&) = delete;
  KmqStream& operator=(const KmqStream&) = delete;

  // True exactly when the credentials are empty and there is a token, of
  // any age: the service alone judges the token's lifetime.
  bool CanReuseAuthData(const WtpAuthData& auth_data) override;

  // Requests a new token; `callback` receives the status and, on SUCCESS,
  // auth data holding that token stamped with the present time.
  void Initialize(const WtpAuthData& partial_auth_data,
                  InitializeCallback callback) override;

  // Opens the message stream with the token of `auth_data`; see
  // KmqStreamConnectDelegate for how the callbacks are called.
  std::shared_ptr<std::atomic<bool>> Connect(
      const WtpAuthData& auth_data, StatusCallback status_callback,
      MessageCallback message_callback, DrainCallback drain_callback,
      StatusCallback error_callback) override;

  void Ack(const WtpAuthData& auth_data, const std::string& message_id,
           StatusCallback callback) override;

  // Reports SUCCESS before returning; nothing is sent.
  void PurgeAuthData(const WtpAuthData& auth_data,
                     StatusCallback callback) override;

 private:
  const std::string authorized_entity_;
  const std::string base_url_;
  const absl::Duration token_ttl_;
  const absl::Duration max_idle_;
  NetworkDelegate* const network_delegate_;
  MetricsDelegate* const metrics_delegate_;
  HttpClient* const http_client_;
  // Watched by every delegate; declared last.
  const AliveToken<KmqStream> alive_{this};
};

}  // namespace pelko::invalidations::internal

#endif  // PELKO_INVALIDATIONS_KMQ_STREAM_H_
