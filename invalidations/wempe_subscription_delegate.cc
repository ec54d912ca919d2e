/*
 * Turns a finished subscription POST into one status for the stored callback. A transport failure
 * passes through as it is. Any code other than 200 goes through the push layer's code-to-status
 * mapping, which also reports the code to the network delegate. A 200 reply counts only if its
 * body parses as JSON. PostHttpDelegate collects the response code and data chunks and hands them
 * to this three-argument completion.
 */
#include "invalidations/wempe_subscription_delegate.h"

#include <json/value.h>

#include <string>
#include <utility>

#include "client/base/logging.h"
#include "client/common/parse_json.h"
#include "invalidations/wtp_http_status.h"

namespace pelko::invalidations::internal {

using ::haldo::ds::Status;

WempeSubscriptionDelegate::WempeSubscriptionDelegate(
    AliveWatch owner, NetworkDelegate* network_delegate,
    MetricsDelegate* metrics_delegate, std::string request_body,
    WtpImplementationType implementation_type,
    std::function<void(Status)> callback)
    : PostHttpDelegate(std::move(owner), network_delegate, metrics_delegate,
                       std::move(request_body)),
      implementation_type_(implementation_type),
      callback_(std::move(callback)) {}

void WempeSubscriptionDelegate::OnResponseComplete(Status transport_status,
                                                   int http_code,
                                                   std::string body) {
  // Checked first, so the code and body are never looked at after a transport failure: a partial
  // reply such as code 500 with body "partial" neither logs nor records an HTTP error.
  if (transport_status != haldo::ds::SUCCESS) {
    callback_(transport_status);
    return;
  }
  // The name only tags the mapping's own log line for codes it does not expect. A 204, for
  // example, logs that line and then the failure line below.
  const Status status = GetAndRecordStatusFromSparrineHttpCode(
      "WempeSubscriptionDelegate", implementation_type_, http_code,
      network_delegate(), metrics_delegate());
  if (status != haldo::ds::SUCCESS) {
    PELKO_LOG(ERROR) << "Wempe subscription failed with error code "
                     << http_code << " " << body;
    callback_(status);
    return;
  }
  // The reply carries nothing the client needs; it only has to be JSON.
  Json::Value reply;
  // An empty body fails to parse as well, so a 200 with no body yields INVALID_ARGUMENT.
  if (!ParseJson(body, &reply)) {
    PELKO_LOG(ERROR) << "Failed to parse Wempe subscription json: " << body;
    callback_(haldo::ds::INVALID_ARGUMENT);
    return;
  }
  callback_(haldo::ds::SUCCESS);
}

}  // namespace pelko::invalidations::internal
