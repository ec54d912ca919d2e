/*
 * Checks the HTTP request that BuildSubscriptionRequest makes for subscribing to a topic or
 * unsubscribing from it: the method, URL, headers, body and body size. A subscription is a POST to
 * .../rel/topics with a single-quoted body that names the topic. That body adds 'is_public': true
 * for every topic except the exact name "Haldo". An unsubscription is a DELETE with the topic as
 * the last path segment and no body. Each test goes through Build, which fixes the entity and the
 * access token.
 */
#include "invalidations/wtp_subscription_request.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "client/common/http_method.h"

namespace pelko::invalidations::internal {
namespace {

using ::testing::ElementsAre;
using ::testing::Pair;
using Type = WTP::SubscriptionType;

// The base has no trailing slash; the tests expect /v1/perusertopics/<entity>/rel/topics to be
// appended to it.
constexpr char kBase[] = "https://wempe.example/api";
constexpr char kEntity[] = "123456789012";

// Only the type, topic, base and subscriber token vary between tests; the entity and the access
// token are always the same.
SubscriptionRequest Build(Type type, const std::string& topic,
                          const std::string& base = kBase,
                          const std::string& subscriber_token = "sub-token") {
  return BuildSubscriptionRequest(type, base, kEntity, "access-token",
                                  subscriber_token, topic);
}

// Only the exact topic "Haldo" counts as the private main space, so its body carries no is_public
// member.
TEST(SubscriptionRequestTest, SubscribeToThePrivateMainSpace) {
  const SubscriptionRequest request = Build(Type::SUBSCRIBE, "Haldo");
  EXPECT_EQ(request.context.http_method, HttpMethod::POST);
  EXPECT_EQ(request.context.url,
            "https://wempe.example/api/v1/perusertopics/123456789012/"
            "rel/topics?subscriber_token=sub-token");
  EXPECT_THAT(request.context.headers,
              ElementsAre(Pair("Content-Type", "application/json"),
                          Pair("Authorization", "OAuth access-token")));
  EXPECT_EQ(request.body, "{'public_topic_name': 'Haldo'}");
  EXPECT_TRUE(request.context.has_body_data_sender);
  // The size is the body's length: {'public_topic_name': 'Haldo'} has 30 characters.
  EXPECT_EQ(request.context.request_body_size, 30);
}

TEST(SubscriptionRequestTest, SubscribeToAPublicTopic) {
  // Names that differ from "Haldo" by case, by a dropped letter or by an added one are public, and
  // so is the empty topic; each expected size is taken from that body's length.
  for (const char* topic : {"team-42", "Haldo2", "haldo", "Hald", ""}) {
    const SubscriptionRequest request = Build(Type::SUBSCRIBE, topic);
    const std::string body = std::string("{'public_topic_name': '") + topic +
                             "', 'is_public': true}";
    EXPECT_EQ(request.body, body);
    EXPECT_EQ(request.context.request_body_size,
              static_cast<std::int64_t>(body.size()));
    // The topic is in the body only.
    EXPECT_EQ(request.context.url,
              "https://wempe.example/api/v1/perusertopics/123456789012/"
              "rel/topics?subscriber_token=sub-token");
  }
}

TEST(SubscriptionRequestTest, UnsubscribeFromThePrivateMainSpace) {
  const SubscriptionRequest request = Build(Type::UNSUBSCRIBE, "Haldo");
  EXPECT_EQ(request.context.http_method, HttpMethod::DELETE);
  EXPECT_EQ(request.context.url,
            "https://wempe.example/api/v1/perusertopics/123456789012/"
            "rel/topics/Haldo?subscriber_token=sub-token");
  EXPECT_THAT(request.context.headers,
              ElementsAre(Pair("Content-Type", "application/json"),
                          Pair("Authorization", "OAuth access-token")));
  // A DELETE has no body: the size is -1 rather than 0, and no body sender is set.
  EXPECT_EQ(request.body, "");
  EXPECT_FALSE(request.context.has_body_data_sender);
  EXPECT_EQ(request.context.request_body_size, -1);
}

TEST(SubscriptionRequestTest, UnsubscribeFromAPublicTopic) {
  // For a public topic the flag moves from the body into the query, ahead of the subscriber token.
  const SubscriptionRequest request = Build(Type::UNSUBSCRIBE, "Haldo-team");
  EXPECT_EQ(request.context.url,
            "https://wempe.example/api/v1/perusertopics/123456789012/"
            "rel/topics/Haldo-team"
            "?subscription.is_public=true&subscriber_token=sub-token");
  EXPECT_EQ(request.context.request_body_size, -1);
}

TEST(SubscriptionRequestTest, UnknownTypeIsAnUnsubscription) {
  // A type value that names neither subscribing nor unsubscribing is built the way an
  // unsubscription is.
  const SubscriptionRequest request = Build(static_cast<Type>(7), "team");
  EXPECT_EQ(request.context.http_method, HttpMethod::DELETE);
  EXPECT_EQ(request.body, "");
}

// Topic and token are percent-escaped with lowercase hex: '/' becomes %2f, ' ' becomes %20, '?'
// becomes %3f, '=' becomes %3d and '&' becomes %26.
TEST(SubscriptionRequestTest, UrlPartsAreEscaped) {
  const SubscriptionRequest request =
      Build(Type::UNSUBSCRIBE, "a/b c?d", kBase, "t=1&x y");
  EXPECT_EQ(request.context.url,
            "https://wempe.example/api/v1/perusertopics/123456789012/"
            "rel/topics/a%2fb%20c%3fd"
            "?subscription.is_public=true&subscriber_token=t%3d1%26x%20y");
}

TEST(SubscriptionRequestTest, BaseSlashesAndQueries) {
  // A trailing slash on the base is not doubled; when the base already holds a '?', the subscriber
  // token is joined with '&'.
  EXPECT_EQ(Build(Type::SUBSCRIBE, "Haldo", "https://w.example/").context.url,
            "https://w.example/v1/perusertopics/123456789012/rel/topics"
            "?subscriber_token=sub-token");
  EXPECT_EQ(
      Build(Type::SUBSCRIBE, "Haldo", "https://w.example/?k=v").context.url,
      "https://w.example/?k=v/v1/perusertopics/123456789012/rel/topics"
      "&subscriber_token=sub-token");
}

// Single quotes and backslashes in the topic each get a backslash, so injected text stays inside
// the topic's value and the real 'is_public': true still follows it.
TEST(SubscriptionRequestTest, TopicCannotLeaveItsQuotesInTheBody) {
  EXPECT_EQ(Build(Type::SUBSCRIBE, "x', 'is_public': false, 'y': 'z").body,
            "{'public_topic_name': 'x\\', \\'is_public\\': false, \\'y\\': "
            "\\'z', 'is_public': true}");
  EXPECT_EQ(Build(Type::SUBSCRIBE, "back\\slash").body,
            "{'public_topic_name': 'back\\\\slash', 'is_public': true}");
  // A trailing backslash cannot escape the closing quote.
  EXPECT_EQ(Build(Type::SUBSCRIBE, "end\\").body,
            "{'public_topic_name': 'end\\\\', 'is_public': true}");
  // Double quotes need no escape inside single quotes.
  EXPECT_EQ(Build(Type::SUBSCRIBE, "say \"hi\"").body,
            "{'public_topic_name': 'say \"hi\"', 'is_public': true}");
}

}  // namespace
}  // namespace pelko::invalidations::internal
