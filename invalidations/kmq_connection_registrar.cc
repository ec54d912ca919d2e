/*
 * Builds the register and delete form POSTs of a checked-in device, sends them through the HTTP
 * client, and turns each reply into a WtpToken. Register assembles the form body, URL and headers
 * from its fixed settings and the credentials. It then gives the request and a RegisterDelegate to
 * http_client_, and the delegate takes the callback and a watch on alive_. The delegate's
 * OnResponseComplete checks the transport status, then the code, then the body via
 * RegistrationTokenFromReply, and calls the callback once.
 */
#include "invalidations/kmq_connection_registrar.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "absl/strings/str_cat.h"
#include "absl/strings/strip.h"
#include "client/base/logging.h"
#include "client/common/http_method.h"
#include "client/common/request_context.h"
#include "client/common/url_builder.h"
#include "invalidations/kmq_connection_reply_redaction.h"
#include "invalidations/kmq_log_files.h"
#include "invalidations/post_http_delegate.h"
#include "invalidations/wtp_auth_data.h"

namespace pelko::invalidations::internal {
namespace {

using ::haldo::ds::Status;

// Receives the registration reply. No code goes to the network delegate.
class RegisterDelegate : public PostHttpDelegate {
 public:
  RegisterDelegate(AliveWatch owner, NetworkDelegate* network_delegate,
                   MetricsDelegate* metrics_delegate, std::string request_body,
                   KmqConnectionRegistrar::TokenCallback callback)
      : PostHttpDelegate(std::move(owner), network_delegate, metrics_delegate,
                         std::move(request_body)),
        callback_(std::move(callback)) {}

  using PostHttpDelegate::OnResponseComplete;

  void OnResponseComplete(Status transport_status, int http_code,
                          std::string body) override {
    // A transport failure goes to the callback unchanged and is not logged.
    if (transport_status != haldo::ds::SUCCESS) {
      callback_(transport_status, WtpToken());
      return;
    }
    if (http_code != 200 && http_code != 201) {
      PELKO_LOG_IN_FILE(kKmqConnectionLogFile, ERROR)
          << "Failed to get register WTP token with error code " << http_code
          << ": " << RedactReplySecrets(body);
      callback_(haldo::ds::INVALID_ARGUMENT, WtpToken());
      return;
    }
    // The view points into body, which lives until this method returns.
    const std::optional<absl::string_view> value =
        RegistrationTokenFromReply(body);
    if (!value) {
      PELKO_LOG_IN_FILE(kKmqConnectionLogFile, ERROR)
          << "Failed to get register WTP token from response: "
          << RedactReplySecrets(body);
      callback_(haldo::ds::INVALID_ARGUMENT, WtpToken());
      return;
    }
    // The token is copied into a std::string before body goes away.
    callback_(haldo::ds::SUCCESS, NewToken(std::string(*value)));
  }

 private:
  const KmqConnectionRegistrar::TokenCallback callback_;
};

}  // namespace

KmqConnectionRegistrar::KmqConnectionRegistrar(
    std::string app_identifier, std::string authorized_entity,
    std::string registration_base_url, NetworkDelegate* network_delegate,
    MetricsDelegate* metrics_delegate, HttpClient* http_client)
    : app_identifier_(std::move(app_identifier)),
      authorized_entity_(std::move(authorized_entity)),
      registration_base_url_(std::move(registration_base_url)),
      network_delegate_(network_delegate),
      metrics_delegate_(metrics_delegate),
      http_client_(http_client) {}

void KmqConnectionRegistrar::Register(const WtpCredentials& credentials,
                                      Action action,
                                      TokenCallback callback) const {
  // The body starts with '&'. Only kDelete adds "&delete=1", so both actions share one request
  // shape.
  std::string body = absl::StrCat(
      "&device=", credentials.client_id(), "&info=", credentials.version_info(),
      "&app=", app_identifier_, "&sender=", authorized_entity_, "&X-scope=*",
      action == Action::kDelete ? "&delete=1" : "");
  RequestContext context;
  context.http_method = HttpMethod::POST;
  context.url =
      UrlBuilder(registration_base_url_).AppendPath("/register").ReleaseUrl();
  // The body is moved into the delegate below; the context carries only its length.
  context.has_body_data_sender = true;
  context.request_body_size = static_cast<int64_t>(body.size());
  // The credentials go in the Authorization header as "MidLogin <client id>:<security token>".
  context.headers.emplace_back(
      "Authorization", absl::StrCat("MidLogin ", credentials.client_id(), ":",
                                    credentials.security_token()));
  context.headers.emplace_back("Content-Type",
                               "application/x-www-form-urlencoded");
  // Because body and callback are moved into the delegate, this const method keeps no state of its
  // own for each request.
  http_client_->Execute(
      std::move(context),
      std::make_unique<RegisterDelegate>(alive_.watch(), network_delegate_,
                                         metrics_delegate_, std::move(body),
                                         std::move(callback)));
}

std::optional<absl::string_view> RegistrationTokenFromReply(
    absl::string_view body) {
  // ConsumePrefix advances body only when the prefix matches. For example, "token=abc" yields
  // "abc", while "token=", "token=a\r\n" and "tok=abc" each yield nullopt.
  if (!absl::ConsumePrefix(&body, "token=") || body.empty() ||
      body.find_first_of("\r\n") != absl::string_view::npos) {
    return std::nullopt;
  }
  // The result points into the caller's buffer and is valid only as long as that buffer is.
  return body;
}

}  // namespace pelko::invalidations::internal
