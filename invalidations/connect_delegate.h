#ifndef PELKO_INVALIDATIONS_CONNECT_DELEGATE_H_
#define PELKO_INVALIDATIONS_CONNECT_DELEGATE_H_

#include <json/value.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "apps/haldo/dataservice/proto/status.pb.h"
#include "apps/haldo/pelko/client/proto/invalidations.pb.h"
#include "client/base/alive_token.h"
#include "client/common/http_client.h"
#include "client/common/http_delegate.h"
#include "client/common/metrics_delegate.h"
#include "client/common/network_delegate.h"
#include "client/common/request_context.h"
#include "invalidations/wtp_implementation.h"

namespace pelko::invalidations::internal {

// What the two transports' readers of their long-lived connect request have
// in common. The request has no body. The response code becomes a status at
// once, by the push layer's status rule (as "Connect" of the transport's
// type), and goes to the status callback. The end of the exchange goes to
// the error callback, with the transport status when the exchange failed
// below HTTP and else with the code's status; a successful end of a
// successful response is the transport's to judge (EndedInError). Reading
// the body, and delivering its messages, is the transport's too.
//
// The delegate watches the transport that opened the connection: once it is
// gone, no callback runs and no host delegate is asked, and IsOnline
// answers false.
class ConnectDelegate : public HttpDelegate {
 public:
  // `owner` watches the transport. Both host delegates are used only while
  // it exists.
  ConnectDelegate(AliveWatch owner, NetworkDelegate* network_delegate,
                  MetricsDelegate* metrics_delegate, WtpImplementationType type,
                  WtpImplementation::StatusCallback status_callback,
                  WtpImplementation::MessageCallback message_callback,
                  WtpImplementation::DrainCallback drain_callback,
                  WtpImplementation::StatusCallback error_callback);

  // The request has no body: 0, and a callback that is never called.
  uint64_t OnRequestDataRequested(char* buffer, uint64_t size) final;
  void OnRequestDataRequestedAsync(
      char* buffer, uint64_t size,
      std::function<void(uint64_t)> callback) final;

  void OnResponseCodeReceived(int http_code) final;

  void OnResponseHeaderReceived(std::string key, std::string value) final;

  // Every chunk is read as it arrives: calls `callback` at once.
  void FlushReceivedDataChunksAsync(std::function<void()> callback) final;

  bool IsOnline() final;

 protected:
  // Whether the transport still exists. Asked again after every callback,
  // which may end with the transport gone.
  bool owner_alive() const { return !owner_.expired(); }

  MetricsDelegate* metrics_delegate() const { return metrics_delegate_; }

  // For OnResponseComplete: ends an exchange that failed through the error
  // callback and answers true; true as well once the transport is gone.
  // False for a successful end of a successful response, which the
  // transport then ends with Drain().
  bool EndedInError(haldo::ds::Status transport_status);
  void Drain();

  // Hands one message to the message callback while the transport exists.
  void Deliver(const std::string& message_id, const std::string& topic,
               const Json::Value& data);

  // Asks the host to stop the exchange.
  void Cancel();

 private:
  const AliveWatch owner_;
  NetworkDelegate* const network_delegate_;
  MetricsDelegate* const metrics_delegate_;
  const WtpImplementationType type_;
  const WtpImplementation::StatusCallback status_callback_;
  const WtpImplementation::MessageCallback message_callback_;
  const WtpImplementation::DrainCallback drain_callback_;
  const WtpImplementation::StatusCallback error_callback_;
  haldo::ds::Status response_status_ = haldo::ds::UNKNOWN_STATUS;
};

// Hands the connect exchange to `http_client` and returns its cancel flag,
// for the transport's Connect to return.
std::shared_ptr<std::atomic<bool>> ExecuteConnection(
    HttpClient& http_client, RequestContext context,
    std::unique_ptr<ConnectDelegate> delegate);

}  // namespace pelko::invalidations::internal

#endif  // PELKO_INVALIDATIONS_CONNECT_DELEGATE_H_
