#ifndef PELKO_INVALIDATIONS_WTP_SUBSCRIPTION_REQUEST_H_
#define PELKO_INVALIDATIONS_WTP_SUBSCRIPTION_REQUEST_H_

#include <string>

#include "client/common/request_context.h"
#include "invalidations/wtp.h"

namespace pelko::invalidations::internal {

// One request to the topic subscription service.
struct SubscriptionRequest {
  RequestContext context;
  std::string body;  // empty for an unsubscription
};

// The request that subscribes the user to `topic` (POST) or unsubscribes
// them (DELETE; any type other than SUBSCRIBE), authorised by the OAuth
// `access_token`:
//
//   POST   <base>/v1/perusertopics/<entity>/rel/topics?subscriber_token=<token>
//          {'public_topic_name': '<topic>', 'is_public': true}
//   DELETE <base>/v1/perusertopics/<entity>/rel/topics/<topic>
//              ?subscription.is_public=true&subscriber_token=<token>
//
// The user's main space, the topic "Haldo", is private: its body ends right
// after the quoted topic and its unsubscription carries no is_public
// parameter. URL parts are percent-escaped; in the body a backslash goes
// before every ' and \ of the topic, so no topic can end its quotes.
SubscriptionRequest BuildSubscriptionRequest(
    WTP::SubscriptionType type, const std::string& wempe_base_uri,
    const std::string& authorized_entity, const std::string& access_token,
    const std::string& subscriber_token, const std::string& topic);

}  // namespace pelko::invalidations::internal

#endif  // PELKO_INVALIDATIONS_WTP_SUBSCRIPTION_REQUEST_H_
