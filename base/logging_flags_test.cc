/*
 * Tests that the logging flags are registered with their defining unit, default and help text,
 * that the environment picks the routing defaults, and that BoolFromEnv and the flags' change
 * callbacks behave as the header says. The environment-based defaults are fixed in a process once
 * a flag is read, so those cases start a child process and run the disabled PrintRouting test in
 * it. The child's environment is given as `-u NAME` removals followed by `NAME=value` settings,
 * and the parent looks for the one routing line the child prints. The remaining tests run in this
 * process and put back whatever they change.
 */
#include "base/logging_flags.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "absl/flags/commandlineflag.h"
#include "absl/flags/flag.h"
#include "absl/flags/reflection.h"
#include "base/testing/child_process.h"

namespace base {
namespace {

using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

// Removing all three routing variables first gives each child the unset defaults, whatever the
// parent's environment holds; the cases append their own settings after it.
constexpr char kClearedEnvironment[] =
    "-u VANTOR_LOGTOSTDERR -u VANTOR_ALSOLOGTOSTDERR -u NUSK_TASK_HANDLE";

TEST(LoggingFlagsTest, FlagsAreRegisteredWithTheirUnitDefaultsAndHelp) {
  const struct {
    const char* name;
    const char* file;
    const char* default_value;
  } kCases[] = {
      {"minloglevel", "base/logging", "0"},
      {"log_link", "base/logging", ""},
      {"logbuflevel", "base/logging", "0"},
      {"threaded_logging", "base/logging", "true"},
      {"log_backtrace_at", "base/logging", ""},
      {"log_prefix", "base/logging", "true"},
      {"silent_init", "base/logging", "false"},
      {"dump_all_maps_on_failure", "base/examine_stack", "false"},
      {"symbolize_stacktrace", "base/examine_stack", "true"},
      {"skip_address_map", "base/examine_stack", "false"},
  };
  // ASSERT ends the test at the first missing flag, because Filename and DefaultValue would then
  // be called through a null pointer. The expected file names are unit paths with no extension.
  for (const auto& c : kCases) {
    const absl::CommandLineFlag* flag = absl::FindCommandLineFlag(c.name);
    ASSERT_NE(flag, nullptr) << c.name;
    EXPECT_EQ(flag->Filename(), c.file) << c.name;
    EXPECT_EQ(flag->DefaultValue(), c.default_value) << c.name;
  }
  // The help texts are compared exactly, so any change in wording or spacing, including the
  // trailing space of stderrthreshold's text, makes this fail.
  EXPECT_EQ(absl::FindCommandLineFlag("stderrthreshold")->Help(),
            "log messages at or above this level are copied to stderr in "
            "addition to logfiles. This flag obsoletes --alsologtostderr. ");
  EXPECT_EQ(absl::FindCommandLineFlag("logtostderr")->Help(),
            "log messages go to stderr instead of logfiles");
  EXPECT_EQ(absl::FindCommandLineFlag("dump_all_maps_on_failure")->Help(),
            "Include all mappings (rather than just code files) "
            "from/proc/self/maps in a failure dump");
}

// Run in a child with the environment under test.
TEST(LoggingFlagsChild, DISABLED_PrintRouting) {
  // The flags and the copies kept by the change callbacks are printed on one line, so the parent
  // can check both in a single match, e.g. "copies=1,2" beside logtostderr=1 and
  // stderrthreshold=2.
  std::printf(
      "routing: logtostderr=%d alsologtostderr=%d stderrthreshold=%d "
      "copies=%d,%d\n",
      absl::GetFlag(FLAGS_logtostderr), absl::GetFlag(FLAGS_alsologtostderr),
      absl::GetFlag(FLAGS_stderrthreshold), internal::LogToStderrCopy(),
      internal::StderrThresholdCopy());
}

// Second case: `NUSK_TASK_HANDLE=` still sets the variable, which is enough to raise the threshold
// to 3. Third case: "no" and "yes" are accepted as boolean words, just as "false" and "true" are.
TEST(LoggingFlagsTest, EnvironmentGivesTheRoutingDefaults) {
  const struct {
    std::string environment;
    const char* routing;
  } kCases[] = {
      {kClearedEnvironment,
       "logtostderr=1 alsologtostderr=0 stderrthreshold=2 copies=1,2"},
      {std::string(kClearedEnvironment) +
           " VANTOR_LOGTOSTDERR=false NUSK_TASK_HANDLE=",
       "logtostderr=0 alsologtostderr=0 stderrthreshold=3 copies=0,3"},
      {std::string(kClearedEnvironment) +
           " VANTOR_LOGTOSTDERR=no VANTOR_ALSOLOGTOSTDERR=yes",
       "logtostderr=0 alsologtostderr=1 stderrthreshold=2 copies=0,2"},
  };
  // Each case needs its own child because the defaults are read only once per process. HasSubstr
  // is used because the child's output also holds gtest's own lines.
  for (const auto& c : kCases) {
    const testing::ChildResult child =
        testing::RunTestsInChild(c.environment, "LoggingFlagsChild.*");
    EXPECT_EQ(child.exit_code, 0) << child.output;
    EXPECT_THAT(child.output, HasSubstr(std::string("routing: ") + c.routing))
        << c.environment;
  }
}

// "2" is rejected even though "1" and "0" are accepted, so only the flag library's words count.
// Each bad variable gives one WARNING line tagged "logging" and falls back to its default: true
// for logtostderr, false for alsologtostderr.
TEST(LoggingFlagsTest, NonBooleanEnvironmentWarnsAndKeepsTheDefault) {
  const testing::ChildResult child = testing::RunTestsInChild(
      std::string(kClearedEnvironment) +
          " VANTOR_LOGTOSTDERR=maybe VANTOR_ALSOLOGTOSTDERR=2",
      "LoggingFlagsChild.*");
  EXPECT_EQ(child.exit_code, 0) << child.output;
  EXPECT_THAT(
      child.output,
      MatchesRegex("(.|\n)*W[0-9]{4} [^\n]* logging:[0-9]+\\] "
                   "Environment variable VANTOR_LOGTOSTDERR=\"maybe\" "
                   "is not a boolean; using the default true\n(.|\n)*"));
  EXPECT_THAT(child.output,
              HasSubstr("VANTOR_ALSOLOGTOSTDERR=\"2\" is not a boolean; using "
                        "the default false\n"));
  EXPECT_THAT(child.output,
              HasSubstr("routing: logtostderr=1 alsologtostderr=0"));
}

TEST(LoggingFlagsTest, BoolFromEnvReadsTheFlagLibrarysWords) {
  const struct {
    const char* value;  // null: unset
    bool default_value;
    bool expected;
  } kCases[] = {{nullptr, true, true},   {nullptr, false, false},
                {"true", false, true},   {"yes", false, true},
                {"1", false, true},      {"false", true, false},
                {"no", true, false},     {"0", true, false},
                {"perhaps", true, true}, {"", false, false}};
  // setenv is called with overwrite 1, so each case replaces the value left by the previous one.
  constexpr char kName[] = "PELKO_TEST_BOOL_FROM_ENV";
  for (const auto& c : kCases) {
    if (c.value == nullptr) {
      unsetenv(kName);
    } else {
      setenv(kName, c.value, 1);
    }
    // The warning for "perhaps" is captured and thrown away so it does not mix into the test
    // output.
    CaptureStderr();
    EXPECT_EQ(BoolFromEnv(kName, c.default_value), c.expected)
        << (c.value ? c.value : "(unset)");
    GetCapturedStderr();
  }
  // The variable is removed at the end so that later tests never see it.
  unsetenv(kName);
}

// FlagSaver restores every flag when the test ends. absl::SetFlag runs the change callbacks, and
// those callbacks are what update the copies read below.
TEST(LoggingFlagsTest, ChangeCallbacksKeepTheCopies) {
  absl::FlagSaver saver;
  absl::SetFlag(&FLAGS_logtostderr, false);
  absl::SetFlag(&FLAGS_stderrthreshold, 1);
  absl::SetFlag(&FLAGS_symbolize_stacktrace, false);
  EXPECT_FALSE(internal::LogToStderrCopy());
  EXPECT_EQ(internal::StderrThresholdCopy(), 1);
  EXPECT_FALSE(internal::SymbolizeCopy());
}

}  // namespace
}  // namespace base
