/*
 * Tests the reporting helpers: table-driven cases for name normalising and main-file detection,
 * the building and matching of candidate packages, and the version text of an unstamped build. It
 * also checks that InstallFlagsUsageConfig reaches abseil's usage config, that the print functions
 * return and reset the help mode, and that DescribeFlag renders a real flag and dies on an unknown
 * name. Program-name checks set abseil's invocation name per case, so their results depend on that
 * global.
 */
#include "base/commandlineflags_reporting.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <unordered_set>

#include "absl/flags/flag.h"
#include "absl/flags/internal/program_name.h"
#include "absl/flags/internal/usage.h"
#include "absl/flags/usage_config.h"

// A native flag defined in this file, whose name therefore contains
// "commandlineflags_reporting_test": it lets the filtered help and DescribeFlag show a known flag
// with help and default.
ABSL_FLAG(int, reporting_flag, 3, "a flag to describe");

namespace base {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStdout;

TEST(CommandLineFlagsReportingTest, NormalizeFlagFilename) {
  const struct {
    const char* in;
    const char* out;
  } kCases[] = {
      {"C:\\src\\vantor3\\base\\x.src", "base/x.src"},
      {"/a/vantor3/b/vantor3/c.src", "c.src"},
      {"///d.src", "d.src"},
      {"/", ""},
      {"", ""},
      {"base/plain", "base/plain"},
      {"vantor3/x", "vantor3/x"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(NormalizeFlagFilename(c.in), c.out) << c.in;
  }
}

TEST(CommandLineFlagsReportingTest, ProgramMainFiles) {
  const struct {
    const char* program;
    const char* file;
    bool main;
  } kCases[] = {
      {"tool", "tool.src", true},           {"tool", "dir/tool-main.src", true},
      {"tool", "dir\\tool_main.src", true}, {"tool", "tool", false},
      {"tool", "toolx.src", false},         {"tool", "tool.exe.src", true},
      {"tool", "tool-mai", false},          {"tool", "tool-test.src", false},
      {"tool.exe", "tool.src", false},
  };
  for (const auto& c : kCases) {
    // Each case sets the invocation name, since IsProgramMainFile compares against the short form
    // of it.
    absl::flags_internal::SetProgramInvocationName(c.program);
    EXPECT_EQ(IsProgramMainFile(c.file), c.main) << c.program << " " << c.file;
  }
}

TEST(CommandLineFlagsReportingTest, HelpPackages) {
  using reporting_internal::CandidatePackageDirs;
  using reporting_internal::InCandidatePackage;
  const std::unordered_set<std::string> packages =
      CandidatePackageDirs("//a/b:c", {});
  EXPECT_EQ(packages, std::unordered_set<std::string>{"a/b/"});
  EXPECT_TRUE(InCandidatePackage(packages, "a/b/x.src"));
  EXPECT_TRUE(InCandidatePackage(packages, "a/b/sub/y.src"));
  EXPECT_FALSE(InCandidatePackage(packages, "a/bc/z.src"));
  EXPECT_FALSE(InCandidatePackage(packages, "x.src"));

  // Each label lacks the "//" prefix, the colon, or both, so none yields a package.
  for (const char* label : {"", "/", "//a/b", "a/b:c"}) {
    EXPECT_TRUE(CandidatePackageDirs(label, {}).empty()) << label;
  }
  const std::unordered_set<std::string> with_main =
      CandidatePackageDirs("", {"tools/tool.src", "tool_main.src"});
  EXPECT_EQ(with_main, (std::unordered_set<std::string>{"tools/", ""}));
  EXPECT_TRUE(InCandidatePackage(with_main, "anything/at/all.src"));
}

TEST(CommandLineFlagsReportingTest, VersionTextOfAnUnstampedBuild) {
  // The short invocation name drops the directory, so the text begins with "tool". The empty lines
  // that follow come from empty build fields.
  absl::flags_internal::SetProgramInvocationName("/x/tool");
  const std::string text = BuildVersionText();
  EXPECT_THAT(text, StartsWith("tool\n\nBuilt by \nBuilt as \nBuild tool: "));
  EXPECT_THAT(text, Not(HasSubstr("Built from")));
  EXPECT_THAT(text, Not(HasSubstr("Build label")));
  EXPECT_THAT(text, HasSubstr("\nBuilt with --verifiable=false\nBuild FDO "
                              "type: \nBuild LTO type: \n"));
  EXPECT_THAT(text, EndsWith("No package-manager version information is "
                             "available.\n"));
}

TEST(CommandLineFlagsReportingTest, InstalledConfigurationNormalisesNames) {
  InstallFlagsUsageConfig();
  // Reads back through abseil's stored config, checking that installing really replaced the
  // callbacks.
  EXPECT_EQ(absl::flags_internal::GetUsageConfig().normalize_filename(
                "/p/vantor3/base/x"),
            "base/x");
  EXPECT_EQ(absl::flags_internal::GetUsageConfig().version_string(),
            BuildVersionText());
}

TEST(CommandLineFlagsReportingTest, PrintingHelpLeavesTheProcessRunning) {
  CaptureStdout();
  PrintHelp("ignored", "usage of this test");
  PrintShortHelp("short usage");
  const std::string help = GetCapturedStdout();
  EXPECT_THAT(help, HasSubstr("usage of this test"));
  // The help mode set for printing has been reset, and the process got this far, so printing did
  // not exit.
  EXPECT_EQ(absl::flags_internal::GetFlagsHelpMode(),
            absl::flags_internal::HelpMode::kNone);

  CaptureStdout();
  // The filter is matched against file names, so only this file's flags appear and flags from
  // other files, such as logtostderr, do not.
  PrintFlagsHelpMatching("commandlineflags_reporting_test", "matching");
  const std::string matching = GetCapturedStdout();
  EXPECT_THAT(matching, HasSubstr("-reporting_flag (a flag to describe)"));
  EXPECT_THAT(matching, Not(HasSubstr("logtostderr")));
}

TEST(CommandLineFlagsReportingTest, DescribeFlag) {
  EXPECT_THAT(DescribeFlag("reporting_flag"),
              HasSubstr("-reporting_flag (a flag to describe); default: 3;"));
  // The regex matches this library's log prefix tag and line number before the message.
  EXPECT_DEATH(DescribeFlag("no_such_flag"),
               "commandlineflags_reporting:[0-9]+\\] Flag 'no_such_flag' does "
               "not exist\\.");
}

}  // namespace
}  // namespace base
