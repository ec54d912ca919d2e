#ifndef PELKO_INVALIDATIONS_KMQ_CONNECTION_REGISTRAR_H_
#define PELKO_INVALIDATIONS_KMQ_CONNECTION_REGISTRAR_H_

#include <functional>
#include <optional>
#include <string>

#include "absl/strings/string_view.h"
#include "apps/haldo/dataservice/proto/status.pb.h"
#include "apps/haldo/pelko/client/proto/invalidations.pb.h"
#include "client/base/alive_token.h"
#include "client/common/http_client.h"
#include "client/common/metrics_delegate.h"
#include "client/common/network_delegate.h"

namespace pelko::invalidations::internal {

// Registers a checked-in device with the registration service, which
// answers with the device's push token, and deletes the registration again.
// Both are one form POST to <registration base URL>/register, authorised by
// the device credentials:
//
//   &device=<client id>&info=<version info>&app=<app>&sender=<sender>
//   &X-scope=*[&delete=1]
//
// Its settings never change. A reply may arrive after it is gone: its
// delegate then reports nothing and asks no host object. Until then the
// three host objects must be there.
class KmqConnectionRegistrar {
 public:
  enum class Action { kRegister, kDelete };

  // The status, and the token on SUCCESS (empty otherwise).
  using TokenCallback = std::function<void(haldo::ds::Status, const WtpToken&)>;

  // `app_identifier` and `authorized_entity` are sent as the app and the
  // sender.
  KmqConnectionRegistrar(std::string app_identifier,
                         std::string authorized_entity,
                         std::string registration_base_url,
                         NetworkDelegate* network_delegate,
                         MetricsDelegate* metrics_delegate,
                         HttpClient* http_client);

  KmqConnectionRegistrar(const KmqConnectionRegistrar&) = delete;
  KmqConnectionRegistrar& operator=(const KmqConnectionRegistrar&) = delete;

  // Sends the request; `callback` runs once with its outcome. Only a reply
  // with code 200 or 201 whose whole body is "token=" and the token, at
  // least one byte without a line break, succeeds; the token is stamped with
  // the present time. Deleting is judged the same way, and the caller drops
  // the token.
  void Register(const WtpCredentials& credentials, Action action,
                TokenCallback callback) const;

 private:
  const std::string app_identifier_;
  const std::string authorized_entity_;
  const std::string registration_base_url_;
  NetworkDelegate* const network_delegate_;
  MetricsDelegate* const metrics_delegate_;
  HttpClient* const http_client_;
  // Watched by every delegate; declared last.
  const AliveToken<KmqConnectionRegistrar> alive_{this};
};

// The token of a registration reply: what follows "token=" when the body
// starts with it, and the rest is at least one byte long and holds no line
// feed or carriage return.
std::optional<absl::string_view> RegistrationTokenFromReply(
    absl::string_view body);

}  // namespace pelko::invalidations::internal

#endif  // PELKO_INVALIDATIONS_KMQ_CONNECTION_REGISTRAR_H_
