#ifndef PELKO_INVALIDATIONS_WEMPE_SUBSCRIPTION_DELEGATE_H_
#define PELKO_INVALIDATIONS_WEMPE_SUBSCRIPTION_DELEGATE_H_

#include <functional>
#include <string>

#include "apps/haldo/dataservice/proto/status.pb.h"
#include "apps/haldo/pelko/client/proto/invalidations.pb.h"
#include "client/base/alive_token.h"
#include "client/common/metrics_delegate.h"
#include "client/common/network_delegate.h"
#include "invalidations/post_http_delegate.h"

namespace pelko::invalidations::internal {

// The delegate of a topic subscription request: sends the request body and
// turns the service's reply into one status for `callback`:
//
//   transport failure          that status, unchanged
//   200 with a JSON body       SUCCESS
//   200 with any other body    INVALID_ARGUMENT
//   any other code             the status rule of the push layer, with the
//                              code reported to the network delegate
//
// Failures are logged with the reply body.
class WempeSubscriptionDelegate final : public PostHttpDelegate {
 public:
  // `owner` watches the push channel; see PostHttpDelegate.
  // `implementation_type` is the channel's configured transport type; it
  // only tags the error reports.
  WempeSubscriptionDelegate(AliveWatch owner, NetworkDelegate* network_delegate,
                            MetricsDelegate* metrics_delegate,
                            std::string request_body,
                            WtpImplementationType implementation_type,
                            std::function<void(haldo::ds::Status)> callback);

  using PostHttpDelegate::OnResponseComplete;
  void OnResponseComplete(haldo::ds::Status transport_status, int http_code,
                          std::string body) override;

 private:
  const WtpImplementationType implementation_type_;
  const std::function<void(haldo::ds::Status)> callback_;
};

}  // namespace pelko::invalidations::internal

#endif  // PELKO_INVALIDATIONS_WEMPE_SUBSCRIPTION_DELEGATE_H_
