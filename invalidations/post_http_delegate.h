#ifndef PELKO_INVALIDATIONS_POST_HTTP_DELEGATE_H_
#define PELKO_INVALIDATIONS_POST_HTTP_DELEGATE_H_

#include <cstdint>
#include <functional>
#include <string>

#include "apps/haldo/dataservice/proto/status.pb.h"
#include "client/base/alive_token.h"
#include "client/base/chunked_buffer.h"
#include "client/common/http_delegate.h"
#include "client/common/metrics_delegate.h"
#include "client/common/network_delegate.h"

namespace pelko::invalidations::internal {

// The base of the push layer's request/reply delegates: it serves a fixed
// request body, collects the whole reply, and hands transport status, HTTP
// code and reply body to the subclass in one call. Meant for short replies:
// nothing limits what it keeps, and the reply is held until the delegate is
// destroyed. Never touches the cancel flag.
//
// The host may go on reporting to the delegate after the object that made
// the request is gone, and may have dropped its network and metrics
// delegates with it. So the delegate watches that object, its owner: once it
// is gone, the reply reaches nobody and no host delegate is asked.
class PostHttpDelegate : public HttpDelegate {
 public:
  // `owner` watches the object that made the request. Both delegates belong
  // to the host and are used only while the owner exists. `request_body` may
  // be empty for requests that send none.
  PostHttpDelegate(AliveWatch owner, NetworkDelegate* network_delegate,
                   MetricsDelegate* metrics_delegate, std::string request_body);

  // Copies the next min(size, bytes left) body bytes into `buffer`; returns
  // that count, 0 once the whole body is served.
  uint64_t OnRequestDataRequested(char* buffer, uint64_t size) override;

  // OnRequestDataRequested (as overridden), its count handed to `callback`
  // before returning.
  void OnRequestDataRequestedAsync(
      char* buffer, uint64_t size,
      std::function<void(uint64_t)> callback) override;

  // Keeps the code; a later one replaces it.
  void OnResponseCodeReceived(int http_code) override;

  void OnResponseHeaderReceived(std::string key, std::string value) override;

  void OnResponseDataChunkReceived(ChunkedBuffer buffer) override;

  // Calls `callback` at once: nothing is held back.
  void FlushReceivedDataChunksAsync(std::function<void()> callback) override;

  // Joins the reply and calls the subclass's OnResponseComplete with it,
  // whatever `transport_status` is; nothing once the owner is gone.
  void OnResponseComplete(haldo::ds::Status transport_status) override;

  // Answers from the network delegate; false once the owner is gone, as
  // nobody waits for the network then.
  bool IsOnline() override;

  // The subclass's reply handler. `http_code` is 0 when no code arrived;
  // `body` holds whatever arrived.
  virtual void OnResponseComplete(haldo::ds::Status transport_status,
                                  int http_code, std::string body) = 0;

 protected:
  NetworkDelegate* network_delegate() const { return network_delegate_; }
  MetricsDelegate* metrics_delegate() const { return metrics_delegate_; }

 private:
  const AliveWatch owner_;
  NetworkDelegate* const network_delegate_;
  MetricsDelegate* const metrics_delegate_;
  const std::string request_body_;
  ChunkedBuffer response_chunks_;
  uint64_t request_body_sent_ = 0;
  int http_code_ = 0;
};

}  // namespace pelko::invalidations::internal

#endif  // PELKO_INVALIDATIONS_POST_HTTP_DELEGATE_H_
