/*
 * Tests the three parse entries on argument arrays that an Args object owns, checking the
 * rearranged array, the returned index and the flag values. Each fixture test holds an
 * absl::FlagSaver, so flag values set during the test are restored afterwards. Tests that allow
 * reparsing, register validators or expect the process to end run their statements inside
 * EXPECT_EXIT, which runs them in a child process, so that state never reaches the parent. The
 * version output is checked by running a disabled test in a child and reading what it prints.
 */
#include "base/flag_parsing.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "absl/flags/flag.h"
#include "absl/flags/internal/usage.h"
#include "absl/flags/reflection.h"
#include "base/commandlineflags.h"
#include "base/flag_access.h"
#include "base/logging_flags.h"
#include "base/program_args.h"
#include "base/testing/child_process.h"

// A flag of the flag library itself, parsed next to the V1 flags below in the same command line.
ABSL_FLAG(std::int32_t, parse_native, 0, "a native flag");

namespace {

std::int32_t FLAGS_parse_v1 = 0;
std::int32_t FLAGS_defparse_v1 = 0;
bool FLAGS_parse_v1_bool = true;
bool FLAGS_defparse_v1_bool = true;

// Registers FLAGS_parse_v1 under the name "parse_v1" with type text "int32" during static
// initialisation, so it is known before any test parses.
[[maybe_unused]] const base::V1FlagRegisterer registerer =
    base::RegisterCommandLineV1Flag(base::V1FlagRegisterer(), "parse_v1",
                                    "int32", "a V1 flag", "base/parse_test",
                                    &FLAGS_parse_v1, &FLAGS_defparse_v1);
[[maybe_unused]] const base::V1FlagRegisterer bool_registerer =
    base::RegisterCommandLineV1Flag(
        base::V1FlagRegisterer(), "parse_v1_bool", "bool", "a V1 bool",
        "base/parse_test", &FLAGS_parse_v1_bool, &FLAGS_defparse_v1_bool);

// Validator that refuses zero, which is the starting value of FLAGS_parse_v1, so leaving the flag
// unset fails it.
bool NotZero(const char*, std::int32_t value) { return value != 0; }

}  // namespace

namespace base {
namespace {

using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

// An argument array the parse may rearrange; keeps the texts alive.
class Args {
 public:
  // Each pointer aims into a string of texts_, and texts_ is never resized afterwards, so the
  // pointers stay valid for the object's life.
  explicit Args(std::vector<std::string> texts) : texts_(std::move(texts)) {
    for (std::string& text : texts_) pointers_.push_back(text.data());
    argc_ = static_cast<int>(pointers_.size());
    // argv_ starts at the array's first slot; a parse that removes flags moves it forward, and
    // start() lets a test measure by how much.
    argv_ = pointers_.data();
  }
  int* argc() { return &argc_; }
  char*** argv() { return &argv_; }
  // Reads through the current argc_ and argv_, so it shows only what the parse left.
  std::vector<std::string> seen() const {
    return std::vector<std::string>(argv_, argv_ + argc_);
  }
  char** start() { return pointers_.data(); }

 private:
  std::vector<std::string> texts_;
  std::vector<char*> pointers_;
  int argc_;
  char** argv_;
};

class FlagParsingTest : public ::testing::Test {
 protected:
  absl::FlagSaver saver_;
};

TEST_F(FlagParsingTest, RemovingFlagsLeavesProgramAndPositionals) {
  Args args({"prog", "--parse_native=1", "file"});
  EXPECT_EQ(ParseFlags(args.argc(), args.argv(), true), 1u);
  EXPECT_THAT(args.seen(), ElementsAreArray({"prog", "file"}));
  // Three entries minus the one flag leave two, so argv now begins one slot in.
  EXPECT_EQ(*args.argv(), args.start() + 1);  // the last slots of the array
  EXPECT_EQ(absl::GetFlag(FLAGS_parse_native), 1);
  EXPECT_THAT(GetArgvZero(), ::testing::StrEq("prog"));
}

TEST_F(FlagParsingTest, KeepingFlagsMovesThemInFront) {
  const struct {
    std::vector<std::string> in;
    std::vector<std::string> out;
    std::uint32_t first_positional;
  } kCases[] = {
      {{"prog"}, {"prog"}, 1},
      {{"prog", "--parse_native=1", "file"},
       {"prog", "--parse_native=1", "file"},
       2},
      {{"prog", "a", "--parse_native=1", "b"},
       {"prog", "--parse_native=1", "a", "b"},
       2},
      {{"prog", "a", "--parse_v1", "5", "--", "--b"},
       {"prog", "--parse_v1", "5", "--", "a", "--b"},
       4},
  };
  // Last case: the flag with its separate value "5" and the "--" move ahead of "a"; "--b" comes
  // after "--" and so stays positional; the first positional sits at index 4.
  for (const auto& c : kCases) {
    Args args(c.in);
    EXPECT_EQ(ParseFlags(args.argc(), args.argv(), false), c.first_positional);
    // Keeping flags rearranges the array in place, so argv still starts at the first slot.
    EXPECT_EQ(*args.argv(), args.start());
    EXPECT_THAT(args.seen(), ElementsAreArray(c.out));
  }
  EXPECT_EQ(FLAGS_parse_v1, 5);
  // Of the last parse only.
  EXPECT_TRUE(FlagSeenOnCommandLine("parse_v1"));
  // parse_native was set by an earlier iteration, but the last parse did not name it.
  EXPECT_FALSE(FlagSeenOnCommandLine("parse_native"));
  EXPECT_FALSE(GetFlagInfoOrDie("parse_v1").is_default);
}

TEST_F(FlagParsingTest, StripArgsAndNonHelpParse) {
  Args args({"prog", "--parse_v1=3", "x", "--parse_native=2"});
  // Stripping drops flags wherever they stand, even after the positional "x".
  ParseFlagsAndStripArgs(args.argc(), args.argv());
  EXPECT_THAT(args.seen(), ElementsAreArray({"prog", "x"}));
  EXPECT_EQ(FLAGS_parse_v1, 3);

  Args help({"prog", "--help", "y"});
  EXPECT_EQ(ParseNonHelpFlags(help.argc(), help.argv(), true), 1u);
  EXPECT_THAT(help.seen(), ElementsAreArray({"prog", "y"}));
  // The request stays for whoever handles usage next (start-up does).
  EXPECT_EQ(absl::flags_internal::GetFlagsHelpMode(),
            absl::flags_internal::HelpMode::kImportant);
  // Resets the help mode so that later usage handling in this process does not act on the request.
  absl::flags_internal::SetFlagsHelpMode(absl::flags_internal::HelpMode::kNone);
}

// The flag library knows the library's bool flags as bool: no value needed.
TEST_F(FlagParsingTest, BareBooleansOfTheLibrary) {
  // --silent_init is a bool of the library and --noparse_v1_bool negates the V1 bool; neither
  // takes a value.
  Args args({"prog", "--silent_init", "--noparse_v1_bool", "pos"});
  EXPECT_EQ(ParseFlags(args.argc(), args.argv(), true), 1u);
  EXPECT_THAT(args.seen(), ElementsAreArray({"prog", "pos"}));
  EXPECT_TRUE(absl::GetFlag(FLAGS_silent_init));
  EXPECT_FALSE(FLAGS_parse_v1_bool);
}

TEST(FlagParsingDeathTest, UndefinedFlagEndsTheProcessUnlessReparsing) {
  EXPECT_EXIT(
      {
        Args args({"prog", "--no_such_flag=1"});
        ParseFlags(args.argc(), args.argv(), true);
      },
      ::testing::ExitedWithCode(1), "Unknown command line flag 'no_such_flag'");
  // AllowFlagReparsing runs only in the child; the child reports through its exit code whether the
  // unknown flag was dropped and "z" kept.
  EXPECT_EXIT(
      {
        AllowFlagReparsing();
        Args args({"prog", "--no_such_flag=1", "z"});
        ParseFlags(args.argc(), args.argv(), true);
        std::exit(args.seen() == std::vector<std::string>{"prog", "z"} ? 0 : 2);
      },
      ::testing::ExitedWithCode(0), "");
  // The parent never called AllowFlagReparsing, so reparsing is still off here.
  EXPECT_FALSE(FlagReparsingAllowed());
}

TEST(FlagParsingDeathTest, DefaultItsValidatorRefusesMustBeGiven) {
  // The validator is registered only in the child; with no argument the flag keeps 0, which
  // NotZero refuses.
  EXPECT_EXIT(
      {
        RegisterValidateFunction(&FLAGS_parse_v1, &NotZero);
        Args args({"prog"});
        ParseFlags(args.argc(), args.argv(), true);
      },
      ::testing::ExitedWithCode(1),
      "ERROR: flag 'parse_v1' must be set on the command line");
  // A given value that the validator accepts lets the parse finish.
  EXPECT_EXIT(
      {
        RegisterValidateFunction(&FLAGS_parse_v1, &NotZero);
        Args args({"prog", "--parse_v1=4"});
        ParseFlags(args.argc(), args.argv(), true);
        std::exit(FLAGS_parse_v1 == 4 ? 0 : 2);
      },
      ::testing::ExitedWithCode(0), "");
}

// Disabled so it runs only when the child below names it; --version prints and then ends the
// process.
TEST(FlagParsingChild, DISABLED_PrintVersion) {
  Args args({"/some/dir/versioned_prog", "--version"});
  ParseFlags(args.argc(), args.argv(), true);
}

TEST(FlagParsingUsageTest, VersionUsesTheInstalledConfiguration) {
  const testing::ChildResult child =
      testing::RunTestsInChild("", "FlagParsingChild.DISABLED_PrintVersion");
  EXPECT_EQ(child.exit_code, 0) << child.output;
  // The expected text begins with the base name of argv[0] and shows empty build fields.
  EXPECT_THAT(child.output,
              HasSubstr("versioned_prog\n\nBuilt by \nBuilt as \nBuild tool: "
                        "\nBuild target \nBuilt with --verifiable=false\n"));
}

}  // namespace
}  // namespace base
