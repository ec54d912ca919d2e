/*
 * Checks VlogIsOn, SetVLOGLevel and VmoduleGlobMatch through the flags and through sites,
 * including the generation and clamping rules of the site cache. FlagSaver restores the three
 * flags after each fixture test, but patterns added to the module list stay for the rest of the
 * binary.
 */
#include "base/vlog_is_on.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "absl/flags/flag.h"
#include "absl/flags/reflection.h"

namespace base {
namespace {

// A fresh site each call: the decision as a new statement would see it.
bool On(absl::string_view file, std::int32_t level) {
  // A zero word is never current, so this call always recomputes.
  VlogSite site{0};
  return VlogIsOn(&site, level, file);
}

class VlogIsOnTest : public ::testing::Test {
 protected:
  absl::FlagSaver saver_;
};

// The module list only grows: each test uses its own file names.

TEST_F(VlogIsOnTest, DefaultsAndHelp) {
  EXPECT_EQ(absl::GetFlag(FLAGS_v), 0);
  EXPECT_EQ(absl::GetFlag(FLAGS_vmodule), "");
  EXPECT_EQ(absl::GetFlag(FLAGS_vlog_burst), 0);
  EXPECT_TRUE(On("dflt/a.cc", 0));
  EXPECT_FALSE(On("dflt/a.cc", 1));
  EXPECT_TRUE(BASE_VLOG_IS_ON("dflt/a", 0));
  EXPECT_FALSE(BASE_VLOG_IS_ON("dflt/a", 1));
  EXPECT_EQ(absl::FindCommandLineFlag("v")->Help(),
            "Show all VLOG(m) messages for m <= this. Overridable by "
            "--vmodule.");
  // Comes from the #line directive placed before the flag definitions.
  EXPECT_EQ(absl::FindCommandLineFlag("v")->Filename(), "base/vlog_is_on");
  EXPECT_THAT(absl::FindCommandLineFlag("vmodule")->Help(),
              ::testing::StartsWith("per-module verbose level. Argument is a "
                                    "comma-separated list of <module name>="
                                    "<log level>. <module name> is a glob"));
  EXPECT_THAT(absl::FindCommandLineFlag("vlog_burst")->Help(),
              ::testing::EndsWith(
                  "values you might want to set this to:\n"
                  "  0x0    [default] always collect\n"
                  "  0x1    Burst for 1ms; drop for 1ms (and so on)\n"
                  "  0xf    Burst for 1ms (when t & 0xf == 0xf); drop for "
                  "15ms\n"
                  "  0xd    Burst for 2ms; drop for 14ms.\n"));
}

TEST_F(VlogIsOnTest, ModulesMatchTheNameWithoutExtension) {
  absl::SetFlag(&FLAGS_vmodule, "foo=2,bad,also=bad,path/*=3");
  const struct {
    const char* file;
    bool level_2_on;
  } kCases[] = {
      {"dir/foo.cc", true},  {"foo.h", true},        {"a\\b\\foo-inl.h", true},
      {"x/foo.pb.cc", true}, {"foo", true},          {"dir/foobar.cc", false},
      {"foo-inl", true},     {"dir/xfoo.cc", false},
  };
  // Each foo case cuts down to base "foo", on at level 2 and off at 3; "foobar" and "xfoo" fail
  // the exact pattern.
  for (const auto& c : kCases) {
    EXPECT_EQ(On(c.file, 2), c.level_2_on) << c.file;
    EXPECT_FALSE(On(c.file, 3)) << c.file;
  }
  EXPECT_TRUE(On("path/x/y.cc", 3));  // the star crosses slashes
  // The pattern is anchored at the start, and "other/path/x" does not begin with "path/".
  EXPECT_FALSE(On("other/path/x.cc", 1));
  EXPECT_FALSE(On("also.cc", 1));
}

TEST_F(VlogIsOnTest, APatternThatAnOlderOneMatchesChangesNothing) {
  EXPECT_EQ(SetVLOGLevel("star*", 1), 0);
  // "star*" glob-matches the new pattern, so no entry is added and its level 1 is returned.
  EXPECT_EQ(SetVLOGLevel("starfoo", 2), 1);
  EXPECT_FALSE(On("starfoo.cc", 2));
  EXPECT_TRUE(On("starfoo.cc", 1));
  EXPECT_EQ(SetVLOGLevel("star*", 4), 1);  // exact: replaced
  EXPECT_TRUE(On("starfoo.cc", 4));
}

TEST_F(VlogIsOnTest, SitesFollowChangesAtOnce) {
  VlogSite site{0};
  EXPECT_FALSE(VlogIsOn(&site, 1, "follow/x.cc"));
  absl::SetFlag(&FLAGS_v, 1);
  EXPECT_TRUE(VlogIsOn(&site, 1, "follow/x.cc"));
  SetVLOGLevel("x", -1);
  // The -1 from x's entry is now cached, so the inline check rejects level 0 and the word's high
  // half is negative.
  EXPECT_FALSE(vlog_internal::SiteIsOn(&site, 0, "follow/x.cc"));
  EXPECT_LT(site.load(), 0);
  SetVLOGLevel("x", 5);
  EXPECT_TRUE(vlog_internal::SiteIsOn(&site, 5, "follow/x.cc"));
}

TEST_F(VlogIsOnTest, BurstSlicesTime) {
  absl::SetFlag(&FLAGS_vlog_burst, -1);  // every bit set: never now
  EXPECT_FALSE(On("burst.cc", 0));
  absl::SetFlag(&FLAGS_vlog_burst, 0);
  EXPECT_TRUE(On("burst.cc", 0));
}

TEST_F(VlogIsOnTest, LevelsBeyondSixteenBitsAreClamped) {
  const struct {
    std::int32_t v;
    std::int32_t cached;
  } kCases[] = {
      {100000, 32767}, {-100000, -32767}, {32768, 32767}, {-32768, -32767},
      {7, 7},
  };
  for (const auto& c : kCases) {
    absl::SetFlag(&FLAGS_v, c.v);
    VlogSite site{0};
    // Each value is clamped into -32767..32767; -32768 becomes -32767 so it cannot read as the
    // marker. The second call uses the cached word.
    EXPECT_EQ(VlogIsOn(&site, 0, "clamp.cc"), c.cached >= 0) << c.v;
    EXPECT_EQ(site.load() >> 16, c.cached) << c.v;
    EXPECT_EQ(VlogIsOn(&site, 0, "clamp.cc"), c.cached >= 0) << c.v;
  }
}

TEST_F(VlogIsOnTest, AnUntouchedSiteIsNeverCurrentAfterTheGenerationWraps) {
  absl::SetFlag(&FLAGS_v, 3);
  vlog_internal::SetGenerationForTesting(0xffff);
  // This bump would land on low bits 0 and is pushed on to 0x10001, so the untouched zero word
  // still mismatches and recomputes with v = 3.
  SetVLOGLevel("wrap_unrelated", 1);
  EXPECT_NE(vlog_internal::Generation() & 0xffff, 0u);
  VlogSite untouched{0};
  EXPECT_TRUE(VlogIsOn(&untouched, 2, "wrap.cc"));
}

TEST(VmoduleGlobMatchTest, Cases) {
  const struct {
    const char* pattern;
    const char* text;
    bool match;
  } kCases[] = {
      {"", "", true},          {"", "a", false},       {"*", "", true},
      {"**", "", true},        {"?", "", false},       {"?", "a", true},
      {"a*c", "abbbc", true},  {"a*c", "abbb", false}, {"a?c", "a/c", true},
      {"*/y", "a/b/y", true},  {"Foo", "foo", false},  {"a*b*c", "aXbYc", true},
      {"a*b*c", "acb", false}, {"*a", "ba", true},     {"a\\*", "a\\x", true},
  };
  // Backslash is literal, not an escape: "a\\*" matches "a\\x".
  for (const auto& c : kCases) {
    EXPECT_EQ(VmoduleGlobMatch(c.pattern, c.text), c.match)
        << c.pattern << " " << c.text;
  }
}

TEST(VmoduleGlobMatchTest, ManyStarsStayFast) {
  // The stars are consumed once and only the last is backtracked to, so each failing text position
  // costs one step.
  const std::string pattern = std::string(200, '*') + "b";
  const std::string text(20000, 'a');
  EXPECT_FALSE(VmoduleGlobMatch(pattern, text));
  EXPECT_TRUE(VmoduleGlobMatch(pattern, text + "b"));
}

}  // namespace
}  // namespace base
