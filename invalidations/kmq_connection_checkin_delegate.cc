/*
 * Turns the device check-in reply into WtpCredentials and hands them to the callback that the
 * caller passed at construction. PostHttpDelegate sends the request body and then calls
 * OnResponseComplete once with the transport status, HTTP code and body. The callback gets the
 * three credential values, or an error status with empty credentials.
 */
#include "invalidations/kmq_connection_checkin_delegate.h"

#include <json/value.h>

#include <utility>

#include "client/base/logging.h"
#include "client/common/parse_json.h"
#include "invalidations/kmq_connection_reply_redaction.h"
#include "invalidations/kmq_log_files.h"
#include "invalidations/kmq_stream_json.h"

namespace pelko::invalidations::internal {

CheckinDelegate::CheckinDelegate(AliveWatch owner,
                                 NetworkDelegate* network_delegate,
                                 MetricsDelegate* metrics_delegate,
                                 std::string request_body,
                                 CredentialsCallback callback)
    : PostHttpDelegate(std::move(owner), network_delegate, metrics_delegate,
                       std::move(request_body)),
      callback_(std::move(callback)) {}

void CheckinDelegate::OnResponseComplete(haldo::ds::Status transport_status,
                                         int http_code, std::string body) {
  // A transport failure is passed on with its own status and is not logged, since there is no
  // reply to show.
  if (transport_status != haldo::ds::SUCCESS) {
    callback_(transport_status, WtpCredentials());
    return;
  }
  // 201 counts as success as well as 200; any other code, a redirect included, becomes
  // INVALID_ARGUMENT.
  if (http_code != 200 && http_code != 201) {
    PELKO_LOG_IN_FILE(kKmqConnectionLogFile, ERROR)
        << "Failed to checkin with error code " << http_code << ": "
        << RedactReplySecrets(body);
    callback_(haldo::ds::INVALID_ARGUMENT, WtpCredentials());
    return;
  }
  Json::Value document;
  // A body that parses but is not an object still gets past this point. Each member lookup below
  // then reads as empty, so the emptiness check rejects it.
  if (!ParseJson(body, &document)) {
    PELKO_LOG_IN_FILE(kKmqConnectionLogFile, ERROR)
        << "Failed to parse checkin json: " << RedactReplySecrets(body);
    callback_(haldo::ds::INVALID_ARGUMENT, WtpCredentials());
    return;
  }
  WtpCredentials credentials;
  credentials.set_client_id(JsonText(JsonMember(document, "marlock_id")));
  credentials.set_security_token(
      JsonText(JsonMember(document, "security_token")));
  credentials.set_version_info(JsonText(JsonMember(document, "version_info")));
  // A member present as "" fails exactly as a missing one does. For example,
  // {"marlock_id":"a","security_token":"","version_info":"1"} ends with INVALID_ARGUMENT.
  if (credentials.client_id().empty() || credentials.security_token().empty() ||
      credentials.version_info().empty()) {
    PELKO_LOG_IN_FILE(kKmqConnectionLogFile, ERROR)
        << "marlock_id, security_token or version_info missing from checkin: "
        << RedactReplySecrets(body);
    callback_(haldo::ds::INVALID_ARGUMENT, WtpCredentials());
    return;
  }
  // Only this path passes filled credentials; every earlier return passes a default
  // WtpCredentials.
  callback_(haldo::ds::SUCCESS, credentials);
}

}  // namespace pelko::invalidations::internal
