/*
 * Assembles a request to the topic subscription service from the base URI, entity, tokens and
 * topic. SUBSCRIBE gives a POST that names the topic in a single-quoted body, and any other type
 * gives a DELETE that names it in the path. Only the main-space topic is treated as private.
 */
#include "invalidations/wtp_subscription_request.h"

#include <cstdint>
#include <string>

#include "absl/strings/str_cat.h"
#include "client/common/http_method.h"
#include "client/common/url_builder.h"
#include "invalidations/single_quoted.h"

namespace pelko::invalidations::internal {
namespace {

// The user's main space; the only private topic.
constexpr char kMainSpaceTopic[] = "Haldo";

}  // namespace

SubscriptionRequest BuildSubscriptionRequest(
    WTP::SubscriptionType type, const std::string& wempe_base_uri,
    const std::string& authorized_entity, const std::string& access_token,
    const std::string& subscriber_token, const std::string& topic) {
  const bool subscribe = type == WTP::SubscriptionType::SUBSCRIBE;
  // Every topic other than the main space is public. The request marks this with the body flag or
  // with the query parameter.
  const bool is_public = topic != kMainSpaceTopic;

  UrlBuilder url(wempe_base_uri);
  url.AppendPath("v1/perusertopics")
      .AppendPathSegment(authorized_entity)
      .AppendPath("rel/topics");
  // Only an unsubscription puts the topic in the path. The query then has is_public before
  // subscriber_token.
  if (!subscribe) {
    url.AppendPathSegment(topic);
    if (is_public) url.AddQueryParameter("subscription.is_public", "true");
  }
  url.AddQueryParameter("subscriber_token", subscriber_token);

  SubscriptionRequest request;
  RequestContext& context = request.context;
  context.http_method = subscribe ? HttpMethod::POST : HttpMethod::DELETE;
  context.url = url.ReleaseUrl();
  context.headers.emplace_back("Content-Type", "application/json");
  context.headers.emplace_back("Authorization",
                               absl::StrCat("OAuth ", access_token));
  if (subscribe) {
    // The main-space topic gives {'public_topic_name': '<topic>'}, and a public topic adds ,
    // 'is_public': true before the closing brace.
    request.body =
        absl::StrCat("{'public_topic_name': '", EscapeForSingleQuotes(topic),
                     "'", is_public ? ", 'is_public': true}" : "}");
    // A DELETE leaves the body sender unset and the body size at the context's default.
    context.has_body_data_sender = true;
    context.request_body_size = static_cast<std::int64_t>(request.body.size());
  }
  return request;
}

}  // namespace pelko::invalidations::internal
