#ifndef PELKO_INVALIDATIONS_KMQ_CONNECTION_CHECKIN_DELEGATE_H_
#define PELKO_INVALIDATIONS_KMQ_CONNECTION_CHECKIN_DELEGATE_H_

#include <functional>
#include <string>

#include "apps/haldo/dataservice/proto/status.pb.h"
#include "apps/haldo/pelko/client/proto/invalidations.pb.h"
#include "client/base/alive_token.h"
#include "client/common/metrics_delegate.h"
#include "client/common/network_delegate.h"
#include "invalidations/post_http_delegate.h"

namespace pelko::invalidations::internal {

// Receives the device check-in reply, a JSON object whose members
// "marlock_id", "security_token" and "version_info" become the device's
// client id, security token and version info. Each is read as text: a
// string as it is, a number or boolean as JsonCpp prints it; null, an array,
// an object or a member missing count as missing, as does every member of a
// document that is not an object.
//
// The callback receives SUCCESS with the three values when the reply came
// with code 200 or 201 and all three are non-empty; otherwise the transport
// status or INVALID_ARGUMENT, with empty credentials. Failed replies are
// logged with their secrets redacted. No code goes to the network delegate.
class CheckinDelegate : public PostHttpDelegate {
 public:
  using CredentialsCallback =
      std::function<void(haldo::ds::Status, const WtpCredentials&)>;

  // `owner` watches the transport; see PostHttpDelegate.
  CheckinDelegate(AliveWatch owner, NetworkDelegate* network_delegate,
                  MetricsDelegate* metrics_delegate, std::string request_body,
                  CredentialsCallback callback);

  using PostHttpDelegate::OnResponseComplete;
  void OnResponseComplete(haldo::ds::Status transport_status, int http_code,
                          std::string body) override;

 private:
  const CredentialsCallback callback_;
};

}  // namespace pelko::invalidations::internal

#endif  // PELKO_INVALIDATIONS_KMQ_CONNECTION_CHECKIN_DELEGATE_H_
