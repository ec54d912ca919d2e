/*
 * Implements a second transport that gets its token from one form POST, then binds a long-lived
 * GET to it and acknowledges messages by POST, all under base_url_. Initialize sends the
 * authorized entity and the time to live in whole seconds. InitializeDelegate turns a 200 or 201
 * JSON reply holding a non-empty "token" into auth data that carries only that token. Connect and
 * Ack expect exactly such data, checked softly through CanReuseAuthData, and pass the token in the
 * bind URL's query or in the ack body. Each request's delegate gets a watch on alive_ plus the
 * shared network and metrics delegates; purging sends nothing.
 */
#include "invalidations/kmq_stream.h"

#include <json/value.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "absl/strings/str_cat.h"
#include "absl/strings/string_view.h"
#include "absl/time/time.h"
#include "apps/haldo/dataservice/proto/status.pb.h"
#include "client/base/logging.h"
#include "client/base/status_text.h"
#include "client/common/http_method.h"
#include "client/common/parse_json.h"
#include "client/common/request_context.h"
#include "client/common/soft_check.h"
#include "client/common/url_builder.h"
#include "invalidations/ack_delegate.h"
#include "invalidations/check_ids.h"
#include "invalidations/kmq_stream_connect_delegate.h"
#include "invalidations/kmq_stream_json.h"
#include "invalidations/post_http_delegate.h"
#include "invalidations/secret_redaction.h"
#include "invalidations/single_quoted.h"

namespace pelko::invalidations::internal {
namespace {

using ::haldo::ds::Status;

// Receives the token reply; no error goes to the network delegate from it.
class InitializeDelegate : public PostHttpDelegate {
 public:
  using TokenCallback = std::function<void(Status, const WtpToken&)>;

  InitializeDelegate(AliveWatch owner, NetworkDelegate* network_delegate,
                     MetricsDelegate* metrics_delegate, std::string body,
                     TokenCallback callback)
      : PostHttpDelegate(std::move(owner), network_delegate, metrics_delegate,
                         std::move(body)),
        callback_(std::move(callback)) {}

  using PostHttpDelegate::OnResponseComplete;

  // The reply is logged with its tokens redacted: it may hold one even when
  // it failed.
  void OnResponseComplete(Status transport_status, int http_code,
                          std::string body) override {
    // A transport failure is passed on as it is, with an empty token and nothing logged.
    if (transport_status != haldo::ds::SUCCESS) {
      callback_(transport_status, WtpToken());
      return;
    }
    // Any other HTTP code, even another 2xx, is INVALID_ARGUMENT.
    if (http_code != 200 && http_code != 201) {
      PELKO_LOG(ERROR) << "Failed to get WTP token with error code "
                       << http_code << ": " << RedactedReply(body);
      callback_(haldo::ds::INVALID_ARGUMENT, WtpToken());
      return;
    }
    Json::Value document;
    if (!ParseJson(body, &document)) {
      PELKO_LOG(ERROR) << "Failed to parse Initialize json: "
                       << RedactedReply(body);
      callback_(haldo::ds::INVALID_ARGUMENT, WtpToken());
      return;
    }
    // An empty result is treated the same as no token at all.
    std::string value = JsonText(JsonMember(document, "token"));
    if (value.empty()) {
      PELKO_LOG(ERROR) << "WTP token missing in Initialize json: "
                       << RedactedReply(body);
      callback_(haldo::ds::INVALID_ARGUMENT, WtpToken());
      return;
    }
    // SUCCESS is reported only here, after the code, the parse and the value have all passed.
    callback_(haldo::ds::SUCCESS, NewToken(std::move(value)));
  }

 private:
  // Hides the values of "token" members, where this reply carries its secret.
  static std::string RedactedReply(absl::string_view body) {
    return RedactJsonMemberValues(body, "token");
  }

  // Each path through OnResponseComplete calls it once, with an empty WtpToken on every failure.
  const TokenCallback callback_;
};

// The line of a failed acknowledgement. AckDelegate hands the failure on
// from its own OnResponseComplete; the line reads as that reply handler's,
// in this transport's file.
struct AckReply {
  // Static, so AckDelegate can take it as a plain function alongside its own status callback.
  static void OnResponseComplete(Status status, const std::string& body) {
    PELKO_LOG(ERROR) << "Ack failure " << StatusText(status) << " " << body;
  }
};

// A POST of `body` as `content_type` to `url`.
RequestContext PostRequest(std::string url, const std::string& body,
                           const char* content_type) {
  // Every other field keeps its default, and the one header is the content type.
  RequestContext context;
  context.http_method = HttpMethod::POST;
  context.url = std::move(url);
  context.has_body_data_sender = true;
  context.request_body_size = static_cast<int64_t>(body.size());
  context.headers.emplace_back("Content-Type", content_type);
  return context;
}

}  // namespace

KmqStream::KmqStream(std::string authorized_entity, std::string base_url,
                     absl::Duration token_ttl, absl::Duration max_idle,
                     NetworkDelegate* network_delegate,
                     MetricsDelegate* metrics_delegate, HttpClient* http_client)
    : authorized_entity_(std::move(authorized_entity)),
      base_url_(std::move(base_url)),
      token_ttl_(token_ttl),
      max_idle_(max_idle),
      network_delegate_(network_delegate),
      metrics_delegate_(metrics_delegate),
      http_client_(http_client) {}

// Reusable means a token and no credentials at all. Data with any of client id, security token or
// version info set is refused, and no token age is checked here.
bool KmqStream::CanReuseAuthData(const WtpAuthData& auth_data) {
  const WtpCredentials& credentials = auth_data.credentials;
  return credentials.client_id().empty() &&
         credentials.security_token().empty() &&
         credentials.version_info().empty() && !auth_data.token.value().empty();
}

void KmqStream::Initialize(const WtpAuthData& partial_auth_data,
                           InitializeCallback callback) {
  // Soft: reusable data only records the metric id, and the token is requested anyway.
  PELKO_SOFT_CHECK(metrics_delegate_, !CanReuseAuthData(partial_auth_data),
                   check_ids::kmq_stream::kInitializeAuthDataNotReusable);
  // The time to live goes in whole seconds, truncated: 90 minutes gives "ttl=5400" and 1.5 s gives
  // "ttl=1".
  std::string body = absl::StrCat("authorized_entity=", authorized_entity_,
                                  "&ttl=", absl::ToInt64Seconds(token_ttl_));
  RequestContext context = PostRequest(
      UrlBuilder(base_url_).AppendPath("/kmq/connect/subscribe").ReleaseUrl(),
      body, "application/x-www-form-urlencoded");
  // The context was sized from body before body is moved into the delegate here; building it after
  // the move would size it from a moved-from string.
  http_client_->Execute(
      std::move(context),
      std::make_unique<InitializeDelegate>(
          alive_.watch(), network_delegate_, metrics_delegate_, std::move(body),
          [callback = std::move(callback)](Status status,
                                           const WtpToken& token) {
            // The result holds only the token; its credentials stay empty, which is what
            // CanReuseAuthData asks for.
            WtpAuthData auth_data;
            auth_data.token = token;
            callback(status, auth_data);
          }));
}

std::shared_ptr<std::atomic<bool>> KmqStream::Connect(
    const WtpAuthData& auth_data, StatusCallback status_callback,
    MessageCallback message_callback, DrainCallback drain_callback,
    StatusCallback error_callback) {
  PELKO_SOFT_CHECK(metrics_delegate_, CanReuseAuthData(auth_data),
                   check_ids::kmq_stream::kConnectAuthDataReusable);
  RequestContext context;
  context.http_method = HttpMethod::GET;
  // The token goes in the query string, added by UrlBuilder as the "token" parameter.
  context.url = UrlBuilder(base_url_)
                    .AppendPath("/kmq/connect/bind")
                    .AddQueryParameter("token", auth_data.token.value())
                    .ReleaseUrl();
  // Unlike the POSTs, this request is not short-lived, and it is idle-limited by max_idle_.
  context.short_lived = false;
  context.max_idle = max_idle_;
  // The return value is whatever ExecuteConnection gives back for this request, handed straight to
  // the caller.
  return ExecuteConnection(
      *http_client_, std::move(context),
      std::make_unique<KmqStreamConnectDelegate>(
          alive_.watch(), network_delegate_, metrics_delegate_,
          std::move(status_callback), std::move(message_callback),
          std::move(drain_callback), std::move(error_callback)));
}

void KmqStream::Ack(const WtpAuthData& auth_data, const std::string& message_id,
                    StatusCallback callback) {
  PELKO_SOFT_CHECK(metrics_delegate_, CanReuseAuthData(auth_data),
                   check_ids::kmq_stream::kAckAuthDataReusable);
  // A token "t" and id "m" give {'token': 't',message_id: 'm'}; both values pass through
  // EscapeForSingleQuotes first.
  std::string body = absl::StrCat(
      "{'token': '", EscapeForSingleQuotes(auth_data.token.value()), "',",
      "message_id: '", EscapeForSingleQuotes(message_id), "'}");
  RequestContext context = PostRequest(
      UrlBuilder(base_url_).AppendPath("/kmq/connect/ack").ReleaseUrl(), body,
      "application/json");
  // As in Initialize, the context is sized from body before body moves into AckDelegate.
  http_client_->Execute(
      std::move(context),
      std::make_unique<AckDelegate>(
          alive_.watch(), network_delegate_, metrics_delegate_, std::move(body),
          KMQ_STREAM, AckReply::OnResponseComplete, std::move(callback)));
}

void KmqStream::PurgeAuthData(const WtpAuthData& /*auth_data*/,
                              StatusCallback callback) {
  // Nothing is sent: the auth data is ignored and success is reported before returning.
  callback(haldo::ds::SUCCESS);
}

}  // namespace pelko::invalidations::internal
