/*
 * Tests that an unstamped build reports empty texts, "<unknown>" number texts, -1 counts and a
 * modified client. It also checks the internal helpers that turn stamped values into answers:
 * number texts, positive-or-none numbers and client states.
 */
#include "base/build_info.h"

#include <gtest/gtest.h>

namespace base {
namespace {

TEST(BuildInfoTest, AnUnstampedBuildAnswersUnknown) {
  for (const absl::string_view text :
       {BuildInfo::BuiltBy(), BuildInfo::BuildTool(), BuildInfo::BuildId(),
        BuildInfo::ClientDirectory(), BuildInfo::BuildHost(),
        BuildInfo::OutputPath(), BuildInfo::BuildLabel(),
        BuildInfo::SourceFileSystem(), BuildInfo::BuiltOn(),
        BuildInfo::DepotPath(), BuildInfo::BuiltFrom(),
        BuildInfo::TargetLabel(), BuildInfo::ConfigurationName(),
        BuildInfo::FdoType(), BuildInfo::LtoType()}) {
    // Every text field listed is empty when nothing was stamped.
    EXPECT_EQ(text, "");
  }
  EXPECT_EQ(BuildInfo::ChangelistText(), "<unknown>");
  EXPECT_EQ(BuildInfo::AuxNumberText(), "<unknown>");
  EXPECT_EQ(BuildInfo::Changelist(), -1);
  EXPECT_EQ(BuildInfo::BaselineChangelist(), -1);
  EXPECT_EQ(BuildInfo::AuxNumber(), -1);
  EXPECT_EQ(BuildInfo::Timestamp(), 0);
  EXPECT_EQ(BuildInfo::AlwaysZero(), 0);
  // With no stamp the client state reads as modified, value 1, rather than unknown.
  EXPECT_EQ(BuildInfo::ClientStateText(), "modified");
  EXPECT_EQ(BuildInfo::ClientState(), 1);
  EXPECT_FALSE(BuildInfo::AuxFlag());
  EXPECT_FALSE(BuildInfo::BuiltVerifiable());
}

TEST(BuildInfoTest, StampedNumbers) {
  using build_info_internal::NumberText;
  using build_info_internal::PositiveOrNone;
  // A stamp of -1 gives an empty text, 0 gives "<unknown>", and anything else gives its own text.
  EXPECT_EQ(NumberText(-1, "-1"), "");
  EXPECT_EQ(NumberText(0, "0"), "<unknown>");
  EXPECT_EQ(NumberText(123, "123"), "123");
  EXPECT_EQ(PositiveOrNone(-1), -1);
  // Zero and negative stamps both become -1.
  EXPECT_EQ(PositiveOrNone(0), -1);
  EXPECT_EQ(PositiveOrNone(42), 42);
  EXPECT_EQ(PositiveOrNone(0x100000005LL), 5);  // the low 32 bits
}

TEST(BuildInfoTest, ClientStates) {
  const struct {
    int stamped;
    BuildInfo::ClientStateValue state;
    const char* text;
  } kCases[] = {
      {1, BuildInfo::kMint, "mint"},
      {0, BuildInfo::kModified, "modified"},
      {7, BuildInfo::kUnknown, "unknown"},
      {-1, BuildInfo::kUnknown, "unknown"},
  };
  // Only 1 and 0 name a state; 7 and -1 both fall to unknown.
  for (const auto& c : kCases) {
    EXPECT_EQ(build_info_internal::ClientStateOf(c.stamped), c.state);
    EXPECT_EQ(build_info_internal::ClientStateTextOf(c.stamped), c.text);
  }
}

}  // namespace
}  // namespace base
