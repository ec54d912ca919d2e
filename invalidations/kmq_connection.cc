/*
 * Implements the connection transport. Initialize checks the device in for credentials, unless it
 * already has them, and then registers it for a token through registrar_. Connect and Ack send
 * requests whose key and credential headers come from ConnectionRequest, and PurgeAuthData deletes
 * the registration. Every request goes through the host's HTTP client with a delegate that watches
 * alive_ and reports through the caller's callback. CanReuseAuthData decides whether stored
 * credentials and a token still serve, using IsTokenFresh against token_ttl_.
 */
#include "invalidations/kmq_connection.h"

#include <functional>
#include <utility>

#include "absl/strings/str_cat.h"
#include "absl/time/clock.h"
#include "apps/haldo/dataservice/proto/status.pb.h"
#include "client/base/logging.h"
#include "client/base/status_text.h"
#include "client/common/http_method.h"
#include "client/common/soft_check.h"
#include "client/common/url_builder.h"
#include "invalidations/ack_delegate.h"
#include "invalidations/check_ids.h"
#include "invalidations/kmq_connection_checkin_delegate.h"
#include "invalidations/kmq_connection_connect_delegate.h"
#include "vantor/sparrine/kmq/connection/v1alpha1/connection_api.pb.h"

namespace pelko::invalidations::internal {
namespace {

using ::haldo::ds::Status;

// The check-in request body. Its declared size leaves out the terminating null.
constexpr char kCheckinBody[] = "{'checkin': {}, 'version': 3}";

// All three parts go into the Authorization header. If any of them is empty, Initialize checks the
// device in again.
bool HasCredentials(const WtpCredentials& credentials) {
  return !credentials.client_id().empty() &&
         !credentials.security_token().empty() &&
         !credentials.version_info().empty();
}

// Registers the device that `credentials` name; `callback` receives them
// with the token, an empty one when the registration failed.
void RegisterDevice(const KmqConnectionRegistrar& registrar,
                    const WtpCredentials& credentials,
                    WtpImplementation::InitializeCallback callback) {
  // The lambda keeps its own copy of credentials, so the reply builds auth data without depending
  // on the caller's object.
  registrar.Register(credentials, KmqConnectionRegistrar::Action::kRegister,
                     [credentials, callback = std::move(callback)](
                         Status status, const WtpToken& token) {
                       // The credentials are returned even with a failed status, so the next
                       // Initialize can skip the check-in and only register.
                       WtpAuthData auth_data;
                       auth_data.credentials = credentials;
                       auth_data.token = token;
                       callback(status, auth_data);
                     });
}

// The line of a failed acknowledgement. AckDelegate hands the failure on
// from its own OnResponseComplete; the line reads as that reply handler's,
// in this transport's file.
struct AckReply {
  // It is a static function so that it converts to AckDelegate's FailureLog function-pointer type,
  // which cannot hold captures.
  static void OnResponseComplete(Status status, const std::string& body) {
    PELKO_LOG(ERROR) << "Ack failure " << StatusText(status) << " " << body;
  }
};

}  // namespace

// app_identifier, authorized_entity and registration_base_url go only to registrar_, which shares
// the three host objects.
KmqConnection::KmqConnection(
    std::string web_api_key, std::string app_identifier,
    std::string authorized_entity, std::string connection_base_url,
    std::string checkin_base_url, std::string registration_base_url,
    absl::Duration token_ttl, absl::Duration max_idle,
    NetworkDelegate* network_delegate, MetricsDelegate* metrics_delegate,
    HttpClient* http_client)
    : web_api_key_(std::move(web_api_key)),
      connection_base_url_(std::move(connection_base_url)),
      checkin_base_url_(std::move(checkin_base_url)),
      token_ttl_(token_ttl),
      max_idle_(max_idle),
      network_delegate_(network_delegate),
      metrics_delegate_(metrics_delegate),
      http_client_(http_client),
      registrar_(std::move(app_identifier), std::move(authorized_entity),
                 std::move(registration_base_url), network_delegate,
                 metrics_delegate, http_client) {}

bool KmqConnection::CanReuseAuthData(const WtpAuthData& auth_data) {
  // Example: a token made at 1,000 ms with a 60 s time to live is fresh until now reaches 61,000
  // ms, not including 61,000 ms itself.
  return HasCredentials(auth_data.credentials) &&
         !auth_data.token.value().empty() &&
         IsTokenFresh(auth_data.token.creation_time_ms(), token_ttl_,
                      absl::Now());
}

void KmqConnection::Initialize(const WtpAuthData& partial_auth_data,
                               InitializeCallback callback) {
  // Initialize expects auth data that CanReuseAuthData rejected. A call with reusable data is
  // reported to metrics under its fixed identifier.
  PELKO_SOFT_CHECK(metrics_delegate_, !CanReuseAuthData(partial_auth_data),
                   check_ids::kmq_connection::kInitializeAuthDataNotReusable);
  // Complete credentials skip the check-in, for example after a registration that failed but kept
  // them.
  if (HasCredentials(partial_auth_data.credentials)) {
    PELKO_LOG(INFO) << "KmqConnection checkin credentials already set.";
    RegisterDevice(registrar_, partial_auth_data.credentials,
                   std::move(callback));
    return;
  }
  RequestContext context;
  context.http_method = HttpMethod::POST;
  context.url =
      UrlBuilder(checkin_base_url_).AppendPath("/checkin").ReleaseUrl();
  context.has_body_data_sender = true;
  // sizeof counts the trailing null, so subtracting one gives the byte count of the text.
  context.request_body_size = sizeof(kCheckinBody) - 1;
  context.headers.emplace_back("Content-Type", "application/json");
  // The connection arrives as self from the bound call instead of being captured as this, and
  // registrar_ is reached through it.
  auto on_checkin = [callback = std::move(callback)](
                        KmqConnection& self, Status status,
                        const WtpCredentials& credentials) {
    if (status != haldo::ds::SUCCESS) {
      PELKO_LOG(ERROR) << "KmqConnection checkin failure: "
                       << StatusText(status);
      // Without credentials there is nothing to register, so the caller gets the failure with
      // empty auth data.
      callback(status, WtpAuthData());
      return;
    }
    PELKO_LOG(INFO) << "KmqConnection checkin success.";
    // The captured callback is const inside this non-mutable lambda, so RegisterDevice receives a
    // copy of it.
    RegisterDevice(self.registrar_, credentials, callback);
  };
  http_client_->Execute(
      std::move(context),
      std::make_unique<CheckinDelegate>(alive_.watch(), network_delegate_,
                                        metrics_delegate_, kCheckinBody,
                                        alive_.Bind(std::move(on_checkin))));
}

std::shared_ptr<std::atomic<bool>> KmqConnection::Connect(
    const WtpAuthData& auth_data, StatusCallback status_callback,
    MessageCallback message_callback, DrainCallback drain_callback,
    StatusCallback error_callback) {
  // A connection needs reusable auth data. A call without it is reported to metrics under its
  // fixed identifier.
  PELKO_SOFT_CHECK(metrics_delegate_, CanReuseAuthData(auth_data),
                   check_ids::kmq_connection::kConnectAuthDataReusable);
  RequestContext context =
      ConnectionRequest("/v1alpha1:connectDownstream", auth_data.credentials);
  context.http_method = HttpMethod::GET;
  // short_lived set to false, together with max_idle, marks the downstream GET as the long-lived
  // request, bounded by its idle limit.
  context.short_lived = false;
  context.max_idle = max_idle_;
  return ExecuteConnection(
      *http_client_, std::move(context),
      std::make_unique<KmqConnectionConnectDelegate>(
          alive_.watch(), network_delegate_, metrics_delegate_,
          std::move(status_callback), std::move(message_callback),
          std::move(drain_callback), std::move(error_callback)));
}

void KmqConnection::Ack(const WtpAuthData& auth_data,
                        const std::string& message_id,
                        StatusCallback callback) {
  PELKO_SOFT_CHECK(metrics_delegate_, CanReuseAuthData(auth_data),
                   check_ids::kmq_connection::kAckAuthDataReusable);
  // The body is the serialized protobuf AckRequest, which matches the application/x-protobuf
  // Content-Type that ConnectionRequest sets.
  vantor::sparrine::kmq::connection::v1alpha1::AckRequest request;
  request.mutable_ack()->set_message_id(message_id);
  std::string body = request.SerializeAsString();
  RequestContext context =
      ConnectionRequest("/v1alpha1:ack", auth_data.credentials);
  context.http_method = HttpMethod::POST;
  context.has_body_data_sender = true;
  // The size is read here because body is moved into the delegate in the next statement.
  context.request_body_size = static_cast<int64_t>(body.size());
  // KMQ_CONNECTION selects this transport in the status rule, and AckReply logs a failure as this
  // file's line.
  http_client_->Execute(
      std::move(context),
      std::make_unique<AckDelegate>(
          alive_.watch(), network_delegate_, metrics_delegate_, std::move(body),
          KMQ_CONNECTION, AckReply::OnResponseComplete, std::move(callback)));
}

void KmqConnection::PurgeAuthData(const WtpAuthData& auth_data,
                                  StatusCallback callback) {
  // Incomplete credentials were never registered, so nothing is deleted and SUCCESS is reported
  // before returning.
  if (!HasCredentials(auth_data.credentials)) {
    callback(haldo::ds::SUCCESS);
    return;
  }
  // This is the registration call with kDelete. The token it returns is ignored and only the
  // status goes on.
  registrar_.Register(
      auth_data.credentials, KmqConnectionRegistrar::Action::kDelete,
      [callback = std::move(callback)](Status status, const WtpToken&) {
        callback(status);
      });
}

// Only the URL and headers are set here. Callers add the method, the body and the connection's
// lifetime.
RequestContext KmqConnection::ConnectionRequest(
    const char* path, const WtpCredentials& credentials) const {
  RequestContext context;
  context.url = UrlBuilder(connection_base_url_).AppendPath(path).ReleaseUrl();
  context.headers.emplace_back("X-Vntr-Api-Key", web_api_key_);
  context.headers.emplace_back("Authorization",
                               CheckinAuthorization(credentials));
  context.headers.emplace_back("Content-Type", "application/x-protobuf");
  return context;
}

std::string CheckinAuthorization(const WtpCredentials& credentials) {
  // Example: client id c1, security token t1 and version info v2 give "checkin c1:t1 v2".
  return absl::StrCat("checkin ", credentials.client_id(), ":",
                      credentials.security_token(), " ",
                      credentials.version_info());
}

bool IsTokenFresh(int64_t creation_time_ms, absl::Duration time_to_live,
                  absl::Time now) {
  // The comparison is strict, so at exactly creation plus time to live the token is stale. With a
  // zero time to live, only a token stamped in the future counts as fresh.
  return now < absl::FromUnixMillis(creation_time_ms) + time_to_live;
}

}  // namespace pelko::invalidations::internal
