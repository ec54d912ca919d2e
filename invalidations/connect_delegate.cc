/*
 * Holds what both transports share in reading the connect request. The reply code becomes a status
 * as soon as it arrives and is kept, and EndedInError later judges the end of the exchange against
 * that kept status. Subclasses read the body and use Deliver, EndedInError and Drain. Callbacks
 * that reach the transport are guarded by the owner's alive watch.
 */
#include "invalidations/connect_delegate.h"

#include <utility>

#include "invalidations/wtp_http_status.h"

namespace pelko::invalidations::internal {

ConnectDelegate::ConnectDelegate(
    AliveWatch owner, NetworkDelegate* network_delegate,
    MetricsDelegate* metrics_delegate, WtpImplementationType type,
    WtpImplementation::StatusCallback status_callback,
    WtpImplementation::MessageCallback message_callback,
    WtpImplementation::DrainCallback drain_callback,
    WtpImplementation::StatusCallback error_callback)
    : owner_(std::move(owner)),
      network_delegate_(network_delegate),
      metrics_delegate_(metrics_delegate),
      type_(type),
      status_callback_(std::move(status_callback)),
      message_callback_(std::move(message_callback)),
      drain_callback_(std::move(drain_callback)),
      error_callback_(std::move(error_callback)) {}

uint64_t ConnectDelegate::OnRequestDataRequested(char* /*buffer*/,
                                                 uint64_t /*size*/) {
  return 0;
}

void ConnectDelegate::OnRequestDataRequestedAsync(
    char* /*buffer*/, uint64_t /*size*/,
    std::function<void(uint64_t)> /*callback*/) {}

void ConnectDelegate::OnResponseCodeReceived(int http_code) {
  if (!owner_alive()) return;
  // The status is kept so that EndedInError, after a transport-level SUCCESS, can still send a
  // failing code's status to the error callback.
  response_status_ = GetAndRecordStatusFromSparrineHttpCode(
      "Connect", type_, http_code, network_delegate_, metrics_delegate_);
  status_callback_(response_status_);
}

void ConnectDelegate::OnResponseHeaderReceived(std::string /*key*/,
                                               std::string /*value*/) {}

void ConnectDelegate::FlushReceivedDataChunksAsync(
    std::function<void()> callback) {
  callback();
}

bool ConnectDelegate::IsOnline() {
  return owner_alive() && network_delegate_->IsOnline();
}

bool ConnectDelegate::EndedInError(haldo::ds::Status transport_status) {
  // Once the owner is gone, answering true keeps the subclass from draining, and no callback runs.
  if (!owner_alive()) return true;
  if (transport_status != haldo::ds::SUCCESS) {
    error_callback_(transport_status);
    return true;
  }
  // The status is still UNKNOWN_STATUS when no code was recorded, so an exchange that ended
  // without one also counts as an error.
  if (response_status_ != haldo::ds::SUCCESS) {
    error_callback_(response_status_);
    return true;
  }
  return false;
}

void ConnectDelegate::Drain() { drain_callback_(); }

void ConnectDelegate::Deliver(const std::string& message_id,
                              const std::string& topic,
                              const Json::Value& data) {
  if (owner_alive()) message_callback_(message_id, topic, data);
}

// This sets the same shared flag that ExecuteConnection handed back, so the holder of either copy
// sees the request to stop.
void ConnectDelegate::Cancel() { should_cancel_request()->exchange(true); }

std::shared_ptr<std::atomic<bool>> ExecuteConnection(
    HttpClient& http_client, RequestContext context,
    std::unique_ptr<ConnectDelegate> delegate) {
  // The flag is taken before the move: once the client owns the delegate, this pointer is the only
  // way back to the flag.
  std::shared_ptr<std::atomic<bool>> should_cancel =
      delegate->should_cancel_request();
  http_client.Execute(std::move(context), std::move(delegate));
  return should_cancel;
}

}  // namespace pelko::invalidations::internal
