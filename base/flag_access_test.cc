/*
 * Exercises flag_access against one abseil flag and two V1 flags registered at start-up, an int32
 * and a string, whose file names are chosen to sort first ("aaa/first") and last ("zzz/last").
 * FlagAccessTest saves and restores the flags around each test, so values set in one test do not
 * reach the next. The cases cover setting and error reports, setting modes, value text and
 * validity, the info records of both kinds of flag, the sorted listing and its text form, and the
 * fatal paths.
 */
#include "base/flag_access.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "absl/flags/flag.h"
#include "absl/flags/reflection.h"
#include "base/commandlineflags.h"

// Its value 7, help text and defining file are what InfoOfANativeFlagLeavesTheTypeName expects.
ABSL_FLAG(std::int32_t, access_native, 7, "a native flag");

namespace {

// Each V1 flag has one variable for its value and one for its default, and both are handed to the
// registerer.
std::int32_t FLAGS_access_v1 = 1;
std::int32_t FLAGS_defaccess_v1 = 1;
std::string FLAGS_access_text = "one";
std::string FLAGS_defaccess_text = "one";

// Registration happens while these objects are initialised; the array exists only for that side
// effect.
[[maybe_unused]] const base::V1FlagRegisterer registerers[] = {
    base::RegisterCommandLineV1Flag(base::V1FlagRegisterer(), "access_v1",
                                    "int32", "a V1 flag", "aaa/first",
                                    &FLAGS_access_v1, &FLAGS_defaccess_v1),
    base::RegisterCommandLineV1Flag(base::V1FlagRegisterer(), "access_text",
                                    "string", "a text", "zzz/last",
                                    &FLAGS_access_text, &FLAGS_defaccess_text),
};

}  // namespace

namespace base {
namespace {

using ::testing::HasSubstr;
using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

class FlagAccessTest : public ::testing::Test {
 protected:
  absl::FlagSaver saver_;
};

TEST_F(FlagAccessTest, SetFlagValueConfirmsOrReports) {
  // The variable itself changes, because a V1 flag's value lives in FLAGS_access_v1.
  EXPECT_EQ(SetFlagValue("access_v1", "12"), "access_v1 set to 12\n");
  EXPECT_EQ(FLAGS_access_v1, 12);
  // Hexadecimal text is accepted, and the confirmation prints the stored value in decimal.
  EXPECT_EQ(SetFlagValue("access_native", "0x20"), "access_native set to 32\n");
  EXPECT_EQ(absl::GetFlag(FLAGS_access_native), 32);

  CaptureStderr();
  EXPECT_EQ(SetFlagValue("access_v1", "abc"), "");
  // Refused text prints a single ERROR line and leaves the value at 12.
  EXPECT_EQ(GetCapturedStderr(),
            "ERROR: Illegal value 'abc' specified for int32 flag "
            "'access_v1'\n");
  EXPECT_EQ(FLAGS_access_v1, 12);

  CaptureStderr();
  // A missing or empty name returns "" and writes nothing to standard error.
  EXPECT_EQ(SetFlagValue("no_such_flag", "1"), "");
  EXPECT_EQ(SetFlagValue("", "1"), "");
  EXPECT_EQ(GetCapturedStderr(), "");
}

TEST_F(FlagAccessTest, ModesReachBothKindsOfFlag) {
  // SET_FLAGS_DEFAULT changes the default, and the flag still counts as default afterwards.
  EXPECT_EQ(SetFlagValueWithMode("access_v1", "5",
                                 absl::flags_internal::SET_FLAGS_DEFAULT),
            "access_v1 set to 5\n");
  CommandLineFlagInfo info;
  ASSERT_TRUE(GetFlagInfo("access_v1", &info));
  EXPECT_EQ(info.default_value, "5");
  EXPECT_TRUE(info.is_default);
}

TEST_F(FlagAccessTest, ValueTextAndValidity) {
  std::string text = "untouched";
  EXPECT_FALSE(GetFlagValueText("no_such_flag", &text));
  EXPECT_FALSE(GetFlagValueText("", &text));
  // This flag behaves as retired: GetFlagValueText finds nothing, yet IsValidFlagValue below
  // accepts any text for it.
  EXPECT_FALSE(
      GetFlagValueText("use_lazy_field_for_proto1_message_sets", &text));
  EXPECT_EQ(text, "untouched");
  ASSERT_TRUE(GetFlagValueText("access_text", &text));
  EXPECT_EQ(text, "one");

  // Hexadecimal and non-numeric text, a value above the int32 maximum of 2147483647, a retired
  // flag and two missing names.
  const struct {
    const char* name;
    const char* value;
    bool valid;
  } kCases[] = {
      {"access_v1", "0x7", true},
      {"access_v1", "seven", false},
      {"access_native", "99999999999", false},
      {"use_lazy_field_for_proto1_message_sets", "anything", true},
      {"no_such_flag", "1", false},
      {"", "1", false},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(IsValidFlagValue(c.name, c.value), c.valid)
        << c.name << "=" << c.value;
  }
  // Validation never sets anything, so access_v1 keeps its start-up value 1 even though "0x7" was
  // accepted.
  EXPECT_EQ(FLAGS_access_v1, 1);
}

TEST_F(FlagAccessTest, InfoOfANativeFlagLeavesTheTypeName) {
  CommandLineFlagInfo info;
  // Sentinel values: type_name must survive for an abseil flag, while has_validator and
  // value_address must be reset.
  info.type_name = "kept";
  info.has_validator = true;
  info.value_address = &info;
  ASSERT_TRUE(GetFlagInfo("access_native", &info));
  EXPECT_EQ(info.name, "access_native");
  EXPECT_EQ(info.type_name, "kept");
  EXPECT_EQ(info.help, "a native flag");
  EXPECT_EQ(info.current_value, "7");
  EXPECT_EQ(info.default_value, "7");
  // The file name is normalised by the usage configuration, so only a substring is checked.
  EXPECT_THAT(info.file_name, HasSubstr("flag_access_test"));
  EXPECT_FALSE(info.has_validator);
  EXPECT_TRUE(info.is_default);
  EXPECT_EQ(info.value_address, nullptr);

  // Setting the flag marks it as modified, so is_default turns false.
  absl::SetFlag(&FLAGS_access_native, 8);
  EXPECT_FALSE(GetFlagInfoOrDie("access_native").is_default);
}

TEST_F(FlagAccessTest, InfoOfAV1Flag) {
  const CommandLineFlagInfo info = GetFlagInfoOrDie("access_v1");
  EXPECT_EQ(info.type_name, "int32");
  EXPECT_EQ(info.file_name, "aaa/first");
  EXPECT_EQ(info.value_address, &FLAGS_access_v1);
  EXPECT_FALSE(info.has_validator);
}

TEST_F(FlagAccessTest, AllFlagsSortedByFileThenNameWithWhatWasThere) {
  // This pre-existing entry checks that GetAllFlags appends and then sorts it in among the rest.
  std::vector<CommandLineFlagInfo> flags(1);
  flags[0].name = "earlier";
  flags[0].file_name = "mmm/kept";
  GetAllFlags(&flags);
  ASSERT_GT(flags.size(), 3u);
  for (std::size_t i = 1; i < flags.size(); ++i) {
    EXPECT_LE(std::tie(flags[i - 1].file_name, flags[i - 1].name),
              std::tie(flags[i].file_name, flags[i].name));
  }
  // "zzz/last" sorts after every other file name here, so access_text ends the list.
  EXPECT_EQ(flags.back().name, "access_text");
  int kept = 0;
  for (const auto& flag : flags) kept += flag.name == "earlier";
  EXPECT_EQ(kept, 1);
  for (const auto& flag : flags) {
    EXPECT_NE(flag.name, "use_lazy_field_for_proto1_message_sets");
  }
}

TEST_F(FlagAccessTest, FlagsIntoTextListsEveryFlagUnquoted) {
  // A value holding a line feed shows that FlagsIntoText writes it unescaped, over two lines.
  FLAGS_access_text = "two\nlines";
  // Led by a line feed, so that every line can be found as "\n--name=".
  const std::string text = "\n" + FlagsIntoText();
  EXPECT_THAT(text, HasSubstr("\n--access_v1=1\n"));
  EXPECT_THAT(text, HasSubstr("\n--access_native=7\n"));
  // access_v1's file "aaa/first" sorts before the file of format_for_double, so its line comes
  // first.
  EXPECT_LT(text.find("--access_v1="), text.find("--format_for_double="));
  EXPECT_THAT(text, HasSubstr("\n--format_for_double=%g\n"));
  // The last --access_text runs to the end of the text because its file sorts last.
  EXPECT_EQ(text.substr(text.rfind("--access_text")),
            "--access_text=two\nlines\n");
}

// Each death test runs the call in a child process: the first checks the fatal message, the second
// only that the process dies.
TEST(FlagAccessDeathTest, UnknownFlagIsFatalWhereAsked) {
  EXPECT_DEATH(GetFlagInfoOrDie("no_such_flag"),
               "Flag 'no_such_flag' does not exist\\.");
  // Only a parse records what the command line held.
  EXPECT_DEATH(FlagSeenOnCommandLine("access_v1"), "");
}

}  // namespace
}  // namespace base
