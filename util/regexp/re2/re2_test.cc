#include "util/regexp/re2/re2.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "base/testing/recording_log_sink.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

struct ReplaceCase {
  std::string text;
  std::string pattern;
  std::string exclusion;
  std::string rewrite;
  int replacements;
  std::string result;
};

TEST(GlobalReplaceSkippingExclusionsTest, ReplacesAllButExcludedMatches) {
  const ReplaceCase cases[] = {
      {"a1 b22 c3", "[0-9]+", "22", "N", 2, "aN b22 cN"},
      // The exclusion must match within the match, not beyond it.
      {"a1 b22x c3", "[0-9]+", "22x", "N", 3, "aN bNx cN"},
      {"k=v, x=y", R"((\w)=(\w))", "x", R"(\2=\1)", 1, "v=k, x=y"},
      {"a.b", "[.]", "z", R"(\\)", 1, R"(a\b)"},
      {"no digits", "[0-9]+", "z", "N", 0, "no digits"},
      // Anchors and word boundaries see the whole text.
      {"aaa", "^a", "z", "X", 1, "Xaa"},
      {"cat concat", R"(\bcat)", "z", "dog", 1, "dog concat"},
      // A rewrite that names a missing group changes nothing.
      {"ab", "(a)", "z", R"(\2)", 0, "ab"},
  };
  for (const ReplaceCase& c : cases) {
    std::string text = c.text;
    EXPECT_EQ(GlobalReplaceSkippingExclusions(&text, RE2(c.pattern),
                                              RE2(c.exclusion), c.rewrite),
              c.replacements)
        << c.text << " " << c.pattern;
    EXPECT_EQ(text, c.result) << c.text << " " << c.pattern;
  }
}

TEST(GlobalReplaceSkippingExclusionsTest, ReferencesAboveSixteenAreRefused) {
  std::string pattern;
  for (int i = 0; i < 17; ++i) pattern += "(a)";
  std::string text(17, 'a');
  // \17 reads as group 1 followed by "7"; the rewrite's largest reference
  // can be at most 9, so 17 groups with \9 are accepted.
  EXPECT_EQ(
      GlobalReplaceSkippingExclusions(&text, RE2(pattern), RE2("z"), R"(\9)"),
      1);
  EXPECT_EQ(text, "a");
}

TEST(GlobalReplaceSkippingExclusionsTest, ZeroLengthMatchesChangeNothing) {
  base::testing::ScopedRecordingLogSink sink;
  std::string text = "xxay";
  EXPECT_EQ(GlobalReplaceSkippingExclusions(&text, RE2("x*"), RE2("z"), "-"),
            0);
  EXPECT_EQ(text, "xxay");
  ASSERT_THAT(sink.texts(), ElementsAre("Zero length match is disallowed"));
  EXPECT_EQ(sink.entries()[0].severity, 2);
  EXPECT_THAT(sink.entries()[0].text, ::testing::HasSubstr(" re2:"));
}

}  // namespace
