#ifndef PELKO_INVALIDATIONS_PUSH_NOTIFICATION_MANAGER_HTTP_CLIENT_H_
#define PELKO_INVALIDATIONS_PUSH_NOTIFICATION_MANAGER_HTTP_CLIENT_H_

#include <atomic>
#include <memory>
#include <vector>

#include "client/common/http_client.h"
#include "client/common/http_delegate.h"
#include "client/common/request_context.h"

namespace pelko::invalidations::internal {

// The HTTP client that the push-notification manager gives its push channel:
// it hands every request on to the host's client unchanged, and keeps a weak
// hold on each exchange's cancel flag, so that the manager can stop every
// exchange it still has open when it goes.
//
//   CancellableHttpClient http_client(host_http_client);
//   WTP wtp(..., &http_client);
//   ...
//   http_client.CancelOpenExchanges();  // the host ends them with CANCELLED
//
// An exchange counts as open while the host holds its delegate. Used on the
// manager's thread.
class CancellableHttpClient : public HttpClient {
 public:
  // `host_client` is borrowed and must outlive this client.
  explicit CancellableHttpClient(HttpClient* host_client)
      : host_client_(host_client) {}
  CancellableHttpClient(const CancellableHttpClient&) = delete;
  CancellableHttpClient& operator=(const CancellableHttpClient&) = delete;

  void Execute(RequestContext request_context,
               std::unique_ptr<HttpDelegate> delegate) override;

  // Sets the cancel flag of every open exchange.
  void CancelOpenExchanges();

 private:
  HttpClient* const host_client_;
  // Expired once the host has released the delegate and nobody else shares
  // the flag; pruned as new exchanges start.
  std::vector<std::weak_ptr<std::atomic<bool>>> cancel_flags_;
};

}  // namespace pelko::invalidations::internal

#endif  // PELKO_INVALIDATIONS_PUSH_NOTIFICATION_MANAGER_HTTP_CLIENT_H_
