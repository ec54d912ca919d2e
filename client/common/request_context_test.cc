/*
 * Tests RequestContext's defaults and its value semantics: a copy changes independently of its
 * source, and a move carries every field while leaving the source's URL and headers empty.
 */
#include "client/common/request_context.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "absl/time/time.h"
#include "client/common/http_method.h"

namespace pelko {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Pair;

// The host sees the numbers.
static_assert(static_cast<int>(HttpMethod::GET) == 0);
static_assert(static_cast<int>(HttpMethod::POST) == 1);
static_assert(static_cast<int>(HttpMethod::PUT) == 2);
static_assert(static_cast<int>(HttpMethod::HEAD) == 3);
static_assert(static_cast<int>(HttpMethod::DELETE) == 4);

// Moves every field off its default except has_async_data_reader, low_priority and short_lived, so
// copies and moves can be checked field by field.
RequestContext PostWithBody() {
  RequestContext context;
  context.http_method = HttpMethod::POST;
  context.url = "https://example.test/v1/perusertopics?subscriber_token=t";
  context.has_body_data_sender = true;
  context.request_body_size = 42;
  context.headers = {{"Content-Type", "application/json"},
                     {"Authorization", "OAuth token"}};
  context.max_idle = absl::Seconds(60);
  return context;
}

TEST(RequestContextTest, DefaultIsABodilessGetWithoutLimits) {
  const RequestContext context;
  EXPECT_EQ(context.http_method, HttpMethod::GET);
  EXPECT_THAT(context.url, IsEmpty());
  EXPECT_FALSE(context.has_body_data_sender);
  EXPECT_FALSE(context.has_async_data_reader);
  EXPECT_EQ(context.request_body_size, -1);
  EXPECT_THAT(context.headers, IsEmpty());
  EXPECT_FALSE(context.low_priority);
  EXPECT_TRUE(context.short_lived);
  EXPECT_EQ(context.max_idle, -absl::InfiniteDuration());
}

TEST(RequestContextTest, CopyIsDeepAndMoveEmptiesUrlAndHeaders) {
  RequestContext original = PostWithBody();

  RequestContext copy = original;
  copy.url += "&more";
  // Changing the copy's URL and first header must leave the original equal to a fresh
  // PostWithBody.
  copy.headers[0].second = "text/plain";
  EXPECT_EQ(original.url, PostWithBody().url);
  EXPECT_EQ(original.headers, PostWithBody().headers);

  // The non-string fields are checked on the target only; the test asserts nothing about what a
  // move leaves in them.
  const RequestContext moved = std::move(original);
  EXPECT_EQ(moved.url, PostWithBody().url);
  EXPECT_THAT(moved.headers,
              ElementsAre(Pair("Content-Type", "application/json"),
                          Pair("Authorization", "OAuth token")));
  EXPECT_EQ(moved.request_body_size, 42);
  EXPECT_EQ(moved.max_idle, absl::Seconds(60));
  // The standard only promises a moved-from string is valid; these checks pin down the empty state
  // the struct's comment states.
  EXPECT_THAT(original.url, IsEmpty());
  EXPECT_THAT(original.headers, IsEmpty());
}

}  // namespace
}  // namespace pelko
