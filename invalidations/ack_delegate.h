#ifndef PELKO_INVALIDATIONS_ACK_DELEGATE_H_
#define PELKO_INVALIDATIONS_ACK_DELEGATE_H_

#include <string>

#include "apps/haldo/dataservice/proto/status.pb.h"
#include "apps/haldo/pelko/client/proto/invalidations.pb.h"
#include "client/base/alive_token.h"
#include "client/common/metrics_delegate.h"
#include "client/common/network_delegate.h"
#include "invalidations/post_http_delegate.h"
#include "invalidations/wtp_implementation.h"

namespace pelko::invalidations::internal {

// The delegate of one acknowledgement, for either transport. `callback`
// receives the transport status when the exchange failed below HTTP, else
// the reply code's status by the push layer's status rule, as "Ack" of
// `type`. A failure code's status and the reply body go to `log_failure`
// first: each transport logs the line as its own, in its file and under the
// name OnResponseComplete.
class AckDelegate final : public PostHttpDelegate {
 public:
  using FailureLog = void (*)(haldo::ds::Status status,
                              const std::string& body);

  // `owner` watches the transport; see PostHttpDelegate.
  AckDelegate(AliveWatch owner, NetworkDelegate* network_delegate,
              MetricsDelegate* metrics_delegate, std::string request_body,
              WtpImplementationType type, FailureLog log_failure,
              WtpImplementation::StatusCallback callback);

  using PostHttpDelegate::OnResponseComplete;
  void OnResponseComplete(haldo::ds::Status transport_status, int http_code,
                          std::string body) override;

 private:
  const WtpImplementationType type_;
  const FailureLog log_failure_;
  const WtpImplementation::StatusCallback callback_;
};

}  // namespace pelko::invalidations::internal

#endif  // PELKO_INVALIDATIONS_ACK_DELEGATE_H_
