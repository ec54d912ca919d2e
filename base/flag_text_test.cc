/*
 * Tests ReadFlagsFromText and FlagTextParser against two native and two V1 flags. The fixture
 * records "/opt/bin/tool" as argv[0] once per suite, so program-name lines have something to
 * match. It captures standard error for each Read. In TearDown it unsets the environment variables
 * the tests set and removes the temporary flag files that WriteFile made. An absl::FlagSaver in
 * the fixture restores every flag after each test, in addition to the restore that
 * ReadFlagsFromText does on failure.
 */
#include "base/flag_text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "absl/flags/flag.h"
#include "absl/flags/internal/parse.h"
#include "absl/flags/internal/private_handle_accessor.h"
#include "absl/flags/reflection.h"
#include "base/commandlineflags.h"
#include "base/program_args.h"
#include "base/testing/recording_log_sink.h"

ABSL_FLAG(std::int32_t, text_native, 0, "a native flag");
ABSL_FLAG(bool, text_bool, false, "a native bool");

namespace {

std::int32_t FLAGS_text_v1 = 0;
std::int32_t FLAGS_deftext_v1 = 0;
bool FLAGS_text_v1_bool = true;
bool FLAGS_deftext_v1_bool = true;

// Registered during static initialisation, so the text parser finds them by name just as it finds
// the native flags.
[[maybe_unused]] const base::V1FlagRegisterer registerers[] = {
    base::RegisterCommandLineV1Flag(base::V1FlagRegisterer(), "text_v1",
                                    "int32", "", "base/text_test",
                                    &FLAGS_text_v1, &FLAGS_deftext_v1),
    base::RegisterCommandLineV1Flag(
        base::V1FlagRegisterer(), "text_v1_bool", "bool", "", "base/text_test",
        &FLAGS_text_v1_bool, &FLAGS_deftext_v1_bool),
};

}  // namespace

namespace base {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

class FlagTextTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Static so the strings outlive SetUpTestSuite.
    static char name[] = "/opt/bin/tool";
    static char* argv[] = {name};
    RecordArgv(1, argv);
  }
  void TearDown() override {
    // Variables that the environment tests set; unsetting them keeps one test's values out of the
    // next.
    for (const char* name :
         {"FLAGS_text_v1", "FLAGS_text_native", "FLAGS_fromenv"}) {
      unsetenv(name);
    }
    for (const std::string& file : files_) std::remove(file.c_str());
  }

  // Reads `text`, keeping what standard error received.
  bool Read(const std::string& text, bool errors_are_fatal = false) {
    // Standard error is captured around the call, so the messages the parser writes end up in
    // stderr_ for the test to compare.
    CaptureStderr();
    const bool ok = ReadFlagsFromText(text, "ignored", errors_are_fatal);
    stderr_ = GetCapturedStderr();
    return ok;
  }

  // Writes into the test temp directory and records the path for TearDown; the full path is
  // returned for use in flagfile lines.
  std::string WriteFile(const std::string& name, const std::string& text) {
    const std::string path = ::testing::TempDir() + name;
    std::FILE* file = std::fopen(path.c_str(), "w");
    std::fputs(text.c_str(), file);
    std::fclose(file);
    files_.push_back(path);
    return path;
  }

  absl::FlagSaver saver_;
  std::string stderr_;
  std::vector<std::string> files_;
};

TEST_F(FlagTextTest, LinesSetFlagsSilently) {
  // First case: only comments and blank lines. Third: a carriage return and a trailing space
  // follow the values, and "0x10" gives 16. Fourth: ends with a bare bool, which sets it back to
  // true. Fifth: the value after a "no" name is ignored, so the flag is cleared.
  const struct {
    const char* text;
    std::int32_t v1;
    std::int32_t native;
    bool v1_bool;
  } kCases[] = {
      {"# only a comment\n\n   \n#--text_v1=4\n", 0, 0, true},
      {"--text_v1=4\n", 4, 0, true},
      {"  -text_v1=5\r\n-text_native=0x10 ", 5, 16, true},
      {"--text_v1=6\n--text_v1_bool=false\n--text_v1_bool", 6, 0, true},
      {"--notext_v1_bool=1", 0, 0, false},
      {"--text_v1\n", 0, 0, true},  // not a bool: no value, no change
  };
  for (const auto& c : kCases) {
    ASSERT_TRUE(Read(c.text)) << c.text;
    EXPECT_EQ(stderr_, "") << c.text;
    EXPECT_EQ(FLAGS_text_v1, c.v1) << c.text;
    EXPECT_EQ(absl::GetFlag(FLAGS_text_native), c.native) << c.text;
    EXPECT_EQ(FLAGS_text_v1_bool, c.v1_bool) << c.text;
    // Reset by hand between cases, because the FlagSaver restores only at the end of the test.
    FLAGS_text_v1 = 0;
    FLAGS_text_v1_bool = true;
    absl::SetFlag(&FLAGS_text_native, 0);
  }
}

TEST_F(FlagTextTest, UnknownNamesAreReportedAndSkipped) {
  // Three dashes leave "-text_v1" as the name, and "no" before a non-bool is no negation; all
  // three lines are reported, yet the read succeeds and the last line still sets 9.
  EXPECT_TRUE(Read("--no_such=1\n---text_v1=3\n--notext_v1=2\n--text_v1=9"));
  EXPECT_EQ(stderr_,
            "ERROR: flag 'no_such' specified in user-provided string does not "
            "exist\n"
            "ERROR: flag '-text_v1' specified in user-provided string does not "
            "exist\n"
            "ERROR: flag 'notext_v1' specified in user-provided string does "
            "not exist\n");
  EXPECT_EQ(FLAGS_text_v1, 9);
}

TEST_F(FlagTextTest, ARefusedValueUndoesTheWholeText) {
  // text_v1 and text_bool are set without trouble before the refusals, yet both are restored
  // afterwards.
  EXPECT_FALSE(
      Read("--text_v1=7\n--text_bool\n--text_native=x\n--text_v1_bool=maybe"));
  // In name order, without separators; abseil's own flags name no type.
  EXPECT_THAT(stderr_,
              HasSubstr("ERROR: Illegal value 'x' specified for flag "
                        "'text_native'"
                        "ERROR: Illegal value 'maybe' specified for bool flag "
                        "'text_v1_bool'"));
  EXPECT_EQ(FLAGS_text_v1, 0);
  EXPECT_FALSE(absl::GetFlag(FLAGS_text_bool));
}

TEST_F(FlagTextTest, ErrorsCanBeFatal) {
  // With errors fatal, the child ends with status 1 after printing the message.
  EXPECT_EXIT(ReadFlagsFromText("--text_v1=x", "", true),
              ::testing::ExitedWithCode(1),
              "ERROR: Illegal value 'x' specified for int32 flag 'text_v1'");
}

TEST_F(FlagTextTest, ProgramNameLinesSelectTheFlagLinesAfterThem) {
  // The sink collects log lines; each unmatched word on a program-name line logs the note twice,
  // and the three unmatched words "other_prog", "also_other" and "another" give six.
  testing::ScopedRecordingLogSink sink;
  EXPECT_TRUE(
      Read("--text_v1=1\n"
           "other_prog also_other\n"
           "--text_v1=2\n"
           "# a comment keeps the section\n"
           "tool\n"
           "--text_native=3\n"
           "another\n"
           "--text_bool\n"));
  // text_v1 stays 1 because the first section matched nothing. "tool" matches the short name of
  // /opt/bin/tool, so text_native is 3. "another" opens a new section that does not match, so
  // text_bool stays false.
  EXPECT_EQ(FLAGS_text_v1, 1);
  EXPECT_EQ(absl::GetFlag(FLAGS_text_native), 3);
  EXPECT_FALSE(absl::GetFlag(FLAGS_text_bool));
  EXPECT_EQ(sink.texts(),
            std::vector<std::string>(6, "MatchPath called when not supported"));

  // A later word on the line can match too, here the full argv[0].
  EXPECT_TRUE(Read("x /opt/bin/tool\n--text_v1=5\n"));
  EXPECT_EQ(FLAGS_text_v1, 5);
}

TEST_F(FlagTextTest, EnvironmentLists) {
  setenv("FLAGS_text_v1", "5", 1);
  EXPECT_TRUE(Read("--fromenv=text_v1"));
  EXPECT_EQ(FLAGS_text_v1, 5);

  unsetenv("FLAGS_text_v1");
  // Both variables are missing under fromenv; the errors come out sorted by flag name, so
  // text_native comes before text_v1.
  EXPECT_FALSE(Read("--fromenv=text_v1,text_native"));
  EXPECT_THAT(stderr_,
              HasSubstr("ERROR: FLAGS_text_native not found in environment\n"
                        "ERROR: FLAGS_text_v1 not found in environment\n"));
  // tryfromenv passes over the same missing variable.
  EXPECT_TRUE(Read("--tryfromenv=text_v1"));

  setenv("FLAGS_text_v1", "fromenv", 1);
  // A value naming a list flag is refused, even through tryfromenv.
  EXPECT_FALSE(Read("--tryfromenv=text_v1"));
  EXPECT_THAT(stderr_, HasSubstr("ERROR: infinite recursion on environment "
                                 "flag 'fromenv'\n"));
}

TEST_F(FlagTextTest, UndefinedEnvironmentNamesAndUndefok) {
  EXPECT_FALSE(Read("--tryfromenv=no_such"));
  EXPECT_THAT(stderr_, HasSubstr("ERROR: Unknown command line flag 'no_such' "
                                 "(via --fromenv or --tryfromenv)\n"));
  // undefok, set earlier in the same text, clears the unknown-name error, because it is read after
  // the whole text.
  EXPECT_TRUE(Read("--undefok=no_such\n--tryfromenv=no_such"));
}

TEST_F(FlagTextTest, FlagFilesAreReadAsText) {
  // The outer file names the inner file by its full path, and the values from both levels apply.
  const std::string inner = WriteFile("inner_flags", "--text_native=8\n");
  const std::string outer =
      WriteFile("outer_flags", "--text_v1=4\n--flagfile=" + inner + "\n");
  EXPECT_TRUE(Read("--flagfile=" + outer));
  EXPECT_EQ(FLAGS_text_v1, 4);
  EXPECT_EQ(absl::GetFlag(FLAGS_text_native), 8);

  const std::string bad = WriteFile("bad_flags", "--nothing_here=1\n");
  // An unknown name inside a file is reported with the file's path as its source, but it does not
  // fail the read.
  EXPECT_TRUE(Read("--flagfile=" + bad));
  // The flag library also warns that its own parse did not see flagfile.
  EXPECT_THAT(stderr_, HasSubstr("\nERROR: flag 'nothing_here' specified in " +
                                 bad + " does not exist\n"));
}

// Covers a file that names itself and a pair of files that name each other; values set on the way,
// 7 and 2, are undone.
TEST_F(FlagTextTest, AFlagFileIncludingItselfIsAnError) {
  const std::string self = ::testing::TempDir() + "self_flags";
  WriteFile("self_flags", "--text_v1=7\n--flagfile=" + self + "\n");
  const std::string a = ::testing::TempDir() + "a_flags";
  const std::string b = ::testing::TempDir() + "b_flags";
  WriteFile("a_flags", "--flagfile=" + b + "\n");
  WriteFile("b_flags", "--text_native=2\n--flagfile=" + a + "\n");
  for (const std::string& start : {self, a}) {
    // For a: a opens b, b sets text_native to 2 and then names a, which is still open, so the read
    // fails and the restore returns text_native to 0.
    EXPECT_FALSE(Read("--flagfile=" + start)) << start;
    EXPECT_THAT(stderr_, HasSubstr("' includes itself\n")) << start;
    EXPECT_EQ(FLAGS_text_v1, 0);
    EXPECT_EQ(absl::GetFlag(FLAGS_text_native), 0);
  }
}

TEST_F(FlagTextTest, AnEnvironmentListLeadingBackToItselfIsAnError) {
  setenv("FLAGS_fromenv", "text_v1,fromenv", 1);
  setenv("FLAGS_text_v1", "3", 1);
  // fromenv is followed through FLAGS_fromenv, which sets text_v1 to 3 and then names fromenv
  // again while it is open; the restore leaves text_v1 at 0.
  EXPECT_FALSE(Read("--fromenv=fromenv"));
  EXPECT_THAT(stderr_, HasSubstr("ERROR: infinite recursion on environment "
                                 "flag 'fromenv'\n"));
  EXPECT_EQ(FLAGS_text_v1, 0);
}

TEST_F(FlagTextTest, AMissingFlagFileEndsTheProcess) {
  // A missing flag file ends the process even when errors are not fatal.
  EXPECT_EXIT(ReadFlagsFromText("--flagfile=/no/such/flag_file", "", false),
              ::testing::ExitedWithCode(1),
              "/no/such/flag_file: No such file or directory");
}

TEST(FlagTextParserTest, ConfirmationsAndCollectedErrors) {
  // The parser is used directly, so nothing but this saver restores the flags.
  absl::FlagSaver saver;
  FlagTextParser parser(absl::flags_internal::kProgrammaticChange);
  EXPECT_EQ(
      parser.ProcessOptionsFromText("--text_v1=0x2\n--text_v1_bool", "test"),
      "text_v1 set to 2\ntext_v1_bool set to true\n");
  // A refused value yields no confirmation; its message is kept for CollectedErrors.
  EXPECT_EQ(parser.ProcessOptionsFromText("--text_v1=x", "test"), "");
  EXPECT_EQ(parser.CollectedErrors(),
            "ERROR: Illegal value 'x' specified for int32 flag 'text_v1'");
  // Values set with kProgrammaticChange do not count as specified on the command line.
  EXPECT_FALSE(
      absl::flags_internal::PrivateHandleAccessor::IsSpecifiedOnCommandLine(
          *absl::FindCommandLineFlag("text_v1")));
}

}  // namespace
}  // namespace base
