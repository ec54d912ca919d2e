#include "client/base/glob_match.h"

#include <gtest/gtest.h>

namespace pelko {
namespace {

struct GlobCase {
  const char* pattern;
  const char* key;
  bool matches;
};

class GlobMatchTest : public ::testing::TestWithParam<GlobCase> {};

TEST_P(GlobMatchTest, MatchesAsConfiguredLevelsExpect) {
  const GlobCase& c = GetParam();
  EXPECT_EQ(GlobMatch(c.pattern, c.key), c.matches)
      << "pattern \"" << c.pattern << "\" key \"" << c.key << "\"";
}

INSTANTIATE_TEST_SUITE_P(
    Table, GlobMatchTest,
    ::testing::Values(
        // Empty pattern and empty key.
        GlobCase{"", "", true}, GlobCase{"", "a", false},
        GlobCase{"a", "", false}, GlobCase{"*", "", true},
        GlobCase{"**", "", false}, GlobCase{"?", "", false},
        // Literals and '?'.
        GlobCase{"timer", "timer", true}, GlobCase{"timer", "Timer", false},
        GlobCase{"timer", "timers", false}, GlobCase{"timers", "timer", false},
        GlobCase{"t?mer", "timer", true}, GlobCase{"t?mer", "tmer", false},
        // A trailing '*' absorbs any rest, the empty one included.
        GlobCase{"*", "file_stream_win", true},
        GlobCase{"time*", "timer", true}, GlobCase{"time*", "time", true},
        GlobCase{"ab*", "ab", true}, GlobCase{"ab**", "ab", false},
        GlobCase{"ab**", "abc", true},
        // An inner '*' needs at least the rest of the pattern after it.
        GlobCase{"*er", "timer", true}, GlobCase{"*er", "er", true},
        GlobCase{"t*r", "timer", true}, GlobCase{"t*r", "tr", true},
        GlobCase{"t*r", "timers", false}, GlobCase{"*_win", "file_win", true},
        GlobCase{"*?", "a", true}, GlobCase{"a*b*c", "axxbyyc", true},
        GlobCase{"a*b*c", "axxbyy", false},
        // A '*' or '?' in the key matches itself literally.
        GlobCase{"a*", "a*", true}, GlobCase{"?", "?", true}));

}  // namespace
}  // namespace pelko
