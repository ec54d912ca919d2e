/*
 * Turns the reply to one acknowledgement into a status for the caller's callback. A failing reply
 * code's status, with the body, goes first to the transport's own log function.
 */
#include "invalidations/ack_delegate.h"

#include <utility>

#include "invalidations/wtp_http_status.h"

namespace pelko::invalidations::internal {

AckDelegate::AckDelegate(AliveWatch owner, NetworkDelegate* network_delegate,
                         MetricsDelegate* metrics_delegate,
                         std::string request_body, WtpImplementationType type,
                         FailureLog log_failure,
                         WtpImplementation::StatusCallback callback)
    : PostHttpDelegate(std::move(owner), network_delegate, metrics_delegate,
                       std::move(request_body)),
      type_(type),
      log_failure_(log_failure),
      callback_(std::move(callback)) {}

void AckDelegate::OnResponseComplete(haldo::ds::Status transport_status,
                                     int http_code, std::string body) {
  // A failure below HTTP has no reply code, so it goes to the callback unchanged, with nothing
  // recorded and nothing logged.
  if (transport_status != haldo::ds::SUCCESS) {
    callback_(transport_status);
    return;
  }
  const haldo::ds::Status status = GetAndRecordStatusFromSparrineHttpCode(
      "Ack", type_, http_code, network_delegate(), metrics_delegate());
  // The line is logged before the callback runs, so it comes ahead of anything the callback does.
  if (status != haldo::ds::SUCCESS) log_failure_(status, body);
  callback_(status);
}

}  // namespace pelko::invalidations::internal
