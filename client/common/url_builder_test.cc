/*
 * Table-driven tests of UrlBuilder's slash joining, the two escaping sets, the choice of query
 * separator (including the empty-URL and reassigned-URL cases), the reset done by ReleaseUrl, and
 * UrlUnescape, both alone and as the inverse of segment escaping.
 */
#include "client/common/url_builder.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace pelko {
namespace {

// One row per case: the starting URL, the text given to the method under test, and the URL
// expected afterwards. Several tests reuse it.
struct JoinCase {
  std::string url;
  std::string addition;
  std::string expected;
};

TEST(UrlBuilderTest, AppendPathJoinsWithOneSlash) {
  // The rows cover all four slash combinations at the seam, a doubled slash that is kept, an empty
  // URL, an empty addition that still adds "/", and a space and "%" that pass through unescaped.
  const JoinCase cases[] = {
      {"a/b", "c", "a/b/c"},   {"a/b/", "/c", "a/b/c"}, {"a/b", "/c", "a/b/c"},
      {"a/b/", "c", "a/b/c"},  {"a//", "/c", "a//c"},   {"", "c", "c"},
      {"", "/c", "/c"},        {"a", "", "a/"},         {"a/", "", "a/"},
      {"a", "x y%", "a/x y%"},
  };
  for (const JoinCase& c : cases) {
    UrlBuilder builder(c.url);
    builder.AppendPath(c.addition);
    EXPECT_EQ(builder.url(), c.expected) << c.url << " + " << c.addition;
  }
}

// "x/y z" escapes '/' as %2f and ' ' as %20. The byte row is built with explicit lengths so that
// the trailing NUL stays part of the string.
TEST(UrlBuilderTest, AppendPathSegmentEscapes) {
  const JoinCase cases[] = {
      {"a", "x/y z", "a/x%2fy%20z"},
      {"a/", "k:v", "a/k:v"},
      {"a", "", "a/"},
      {"", "s", "s"},
      {"a", "AZaz09-._~!$&'()*+,;=:@", "a/AZaz09-._~!$&'()*+,;=:@"},
      {"a", "?#%[]\"<>\\^`{|}", "a/%3f%23%25%5b%5d%22%3c%3e%5c%5e%60%7b%7c%7d"},
      {"a", std::string("\xC3\xA9\x7F\x01", 4) + std::string(1, '\0'),
       "a/%c3%a9%7f%01%00"},
  };
  for (const JoinCase& c : cases) {
    UrlBuilder builder(c.url);
    builder.AppendPathSegment(c.addition);
    EXPECT_EQ(builder.url(), c.expected) << c.url << " + " << c.addition;
  }
}

// The sub-delimiters, ":" and "@" that segments keep are all escaped in a value, and an empty
// value still leaves "k=".
TEST(UrlBuilderTest, QueryValuesKeepOnlyUnreservedCharacters) {
  const JoinCase cases[] = {
      {"a", "AZaz09-._~", "a?k=AZaz09-._~"},
      {"a", "+&=/ :@!$'()*,;?#%",
       "a?k=%2b%26%3d%2f%20%3a%40%21%24%27%28%29%2a%2c%3b%3f%23%25"},
      {"a", "\xFF", "a?k=%ff"},
      {"a", "", "a?k="},
  };
  for (const JoinCase& c : cases) {
    UrlBuilder builder(c.url);
    builder.AddQueryParameter("k", c.addition);
    EXPECT_EQ(builder.url(), c.expected) << c.addition;
  }
}

// Each call returns the builder, so parameters chain, and the second one gets "&".
TEST(UrlBuilderTest, ParametersAreJoinedWithAmpersands) {
  UrlBuilder builder("a/b");
  builder.AddQueryParameter("k", "v w").AddQueryParameter("n", "1+2");
  EXPECT_EQ(builder.url(), "a/b?k=v%20w&n=1%2b2");
}

// Assigning a std::string goes through operator=, which rescans for "?": "b?" continues with "&",
// while "c" starts with "?".
TEST(UrlBuilderTest, UrlWithQuestionMarkContinuesItsQuery) {
  UrlBuilder builder("a?x=1");
  builder.AddQueryParameter("k", "v");
  EXPECT_EQ(builder.url(), "a?x=1&k=v");

  builder = std::string("b?");
  builder.AddQueryParameter("k", "v");
  EXPECT_EQ(builder.url(), "b?&k=v");

  builder = std::string("c");
  builder.AddQueryParameter("k", "v");
  EXPECT_EQ(builder.url(), "c?k=v");
}

// No "?" is written on an empty URL, but the query still counts as begun, so the next parameter is
// joined with "&".
TEST(UrlBuilderTest, KeyOnEmptyUrlStartsTheQueryWithoutSeparator) {
  UrlBuilder builder("");
  builder.AppendQueryKey("k");
  builder.AppendQueryValue("v 1").AddQueryParameter("n", "2");
  EXPECT_EQ(builder.url(), "k=v%201&n=2");
}

TEST(UrlBuilderTest, KeysAreWrittenUnescaped) {
  UrlBuilder builder("a");
  builder.AppendQueryKey("subscription.is public");
  builder.AppendQueryValue("true");
  EXPECT_EQ(builder.url(), "a?subscription.is public=true");
}

// The empty row shows that nothing is added, and the last two checks show that the separator state
// follows suit: a ready-made query on "" leads to "&", and an empty one on "a" still leaves "?"
// for later.
TEST(UrlBuilderTest, AppendQueryStringAddsReadyMadeQuery) {
  const JoinCase cases[] = {
      {"a", "x=1&y=%20", "a?x=1&y=%20"},
      {"a?b=1", "x=1", "a?b=1&x=1"},
      {"a", "", "a"},
      {"", "x=1", "x=1"},
  };
  for (const JoinCase& c : cases) {
    UrlBuilder builder(c.url);
    builder.AppendQueryString(c.addition);
    EXPECT_EQ(builder.url(), c.expected) << c.url << " + " << c.addition;
  }

  UrlBuilder builder("");
  builder.AppendQueryString("x=1").AddQueryParameter("k", "v");
  EXPECT_EQ(builder.url(), "x=1&k=v");

  builder = std::string("a");
  builder.AppendQueryString("").AddQueryParameter("k", "v");
  EXPECT_EQ(builder.url(), "a?k=v");
}

// The trailing "/" of the base absorbs the seam, the segments escape a space and a "/", and the
// "+" in the token becomes %2b.
TEST(UrlBuilderTest, BuildsSubscriptionUrl) {
  UrlBuilder builder("https://host/");
  builder.AppendPath("v1/perusertopics")
      .AppendPathSegment("app id")
      .AppendPath("rel/topics")
      .AppendPathSegment("user/topic")
      .AddQueryParameter("subscription.is_public", "true")
      .AddQueryParameter("subscriber_token", "t+k");
  EXPECT_EQ(builder.url(),
            "https://host/v1/perusertopics/app%20id/rel/topics/user%2ftopic"
            "?subscription.is_public=true&subscriber_token=t%2bk");
}

// After release `has_query_` is false again, so "c" gets "?" even though the old URL held one.
TEST(UrlBuilderTest, ReleaseUrlLeavesAnEmptyBuilder) {
  UrlBuilder builder("a?b=1");
  EXPECT_EQ(builder.ReleaseUrl(), "a?b=1");
  EXPECT_EQ(builder.url(), "");
  builder.AppendPath("c").AddQueryParameter("k", "v");
  EXPECT_EQ(builder.url(), "c?k=v");
}

// The cases cover mixed-case digits, NUL, incomplete or non-hex escapes copied unchanged, "%%41"
// decoding only its second escape, and "+" staying as it is.
TEST(UrlUnescapeTest, DecodesOnlyCompleteEscapes) {
  const std::pair<std::string, std::string> cases[] = {
      {"a%2Fb%2fc", "a/b/c"},
      {"%41%7a", "Az"},
      {"%c3%A9", "\xC3\xA9"},
      {"%00", std::string(1, '\0')},
      {"a%zzb", "a%zzb"},
      {"a%2", "a%2"},
      {"a%", "a%"},
      {"%%41", "%A"},
      {"%4g", "%4g"},
      {"a+b", "a+b"},
      {"", ""},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(UrlUnescape(text), expected) << text;
  }
}

TEST(UrlUnescapeTest, UndoesTheBuildersEscaping) {
  // The explicit length of 10 keeps all bytes; the segment includes "%" so that the escape
  // character itself must survive the round trip.
  const std::string segment("x/y z?\xC3\xA9%+", 10);
  UrlBuilder builder("");
  builder.AppendPathSegment(segment);
  EXPECT_EQ(UrlUnescape(builder.url()), segment);
}

}  // namespace
}  // namespace pelko
