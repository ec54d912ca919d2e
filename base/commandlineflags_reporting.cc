/*
 * Plugs this library's answers into abseil's flag help and prints help on demand.
 * InstallFlagsUsageConfig hands abseil its callbacks: file-name normalising, the main-file test, a
 * package test shared by --help and --helppackage, and the version text. The package test reads a
 * directory set built once, from the build target label and from the directories of flags whose
 * files are main files. The print functions call abseil's usage handling directly on standard
 * output, and DescribeFlag renders one flag's help. Because building the set walks the flag
 * registry, PrintHelpOfMode builds it before abseil's help walk takes that registry.
 */
#include "base/commandlineflags_reporting.h"

#include <iostream>
#include <sstream>
#include <vector>

#include "absl/flags/commandlineflag.h"
#include "absl/flags/internal/program_name.h"
#include "absl/flags/internal/registry.h"
#include "absl/flags/internal/usage.h"
#include "absl/flags/reflection.h"
#include "absl/flags/usage.h"
#include "absl/flags/usage_config.h"
#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_replace.h"
#include "base/build_info.h"
#include "base/logging.h"

namespace base {
namespace {

// Tag for BASE_LOG lines from this file; the death test in the reporting test matches it as
// "commandlineflags_reporting:<line>]".
constexpr char kFile[] = "base/commandlineflags_reporting";

// The position after the last "/" or "\\", 0 when there is neither.
std::size_t BaseNameStart(absl::string_view path) {
  // Both separators count, so Windows-style paths split too: "dir\\tool_main.src" gives 4.
  const std::size_t separator = path.find_last_of("/\\");
  return separator == absl::string_view::npos ? 0 : separator + 1;
}

// Keeps the trailing separator ("tools/tool.src" gives "tools/", "tool_main.src" gives "").
// InCandidatePackage relies on this, both for whole-segment prefix matches and for the empty
// entry.
absl::string_view DirectoryOf(absl::string_view path) {
  return path.substr(0, BaseNameStart(path));
}

// An empty usage stands for the message set for the program.
absl::string_view OrProgramUsage(absl::string_view usage) {
  return usage.empty() ? absl::ProgramUsageMessage() : usage;
}

// Prints the help that `mode` selects, as the usage flags would.
void PrintHelpOfMode(absl::flags_internal::HelpMode mode,
                     absl::string_view usage) {
  // Builds the package set now, before HandleUsageFlags walks the registry while holding it;
  // building it inside that walk would walk the registry a second time.
  ContainsHelppackageFlags::GetCandidatePackageDirs();
  absl::flags_internal::SetFlagsHelpMode(mode);
  absl::flags_internal::HandleUsageFlags(std::cout, OrProgramUsage(usage));
  // Resets the mode so it does not linger; the test checks for kNone after printing.
  absl::flags_internal::SetFlagsHelpMode(absl::flags_internal::HelpMode::kNone);
}

void PrintMatching(absl::string_view filter, absl::string_view usage) {
  absl::flags_internal::FlagsHelp(
      std::cout, filter, absl::flags_internal::HelpFormat::kHumanReadable,
      OrProgramUsage(usage));
}

}  // namespace

// One functor object serves both --help and --helppackage, so both list the flags of the program's
// packages. --helpshort lists only flags defined in main files.
void InstallFlagsUsageConfig() {
  absl::FlagsUsageConfig config;
  config.contains_helpshort_flags = &IsProgramMainFile;
  config.contains_help_flags = ContainsHelppackageFlags();
  config.contains_helppackage_flags = ContainsHelppackageFlags();
  config.version_string = &BuildVersionText;
  config.normalize_filename = &NormalizeFlagFilename;
  absl::SetFlagsUsageConfig(config);
}

std::string NormalizeFlagFilename(absl::string_view filename) {
  // Backslashes become slashes first so the "/vantor3/" search also works on Windows paths.
  std::string name = absl::StrReplaceAll(filename, {{"\\", "/"}});
  constexpr char kRoot[] = "/vantor3/";
  const std::size_t root = name.rfind(kRoot);
  // rfind takes the last root, and sizeof minus the NUL is 9. "C:/src/vantor3/base/x.cc" finds it
  // at 6 and erases 15 characters, leaving "base/x.cc". "/a/vantor3/b/vantor3/c.src" keeps only
  // "c.src". "vantor3/x" has no leading slash, so it stays whole.
  if (root != std::string::npos) name.erase(0, root + sizeof(kRoot) - 1);
  const std::size_t start = name.find_first_not_of('/');
  // "///d.src" gives "d.src". A name made only of slashes, such as "/", gives "".
  return start == std::string::npos ? "" : name.substr(start);
}

bool IsProgramMainFile(absl::string_view filename) {
  const absl::string_view base = filename.substr(BaseNameStart(filename));
  const std::string program =
      absl::flags_internal::ShortProgramInvocationName();
  // With program "tool": "tool.src" has suffix ".src" and passes. "tool" leaves an empty suffix
  // and fails. "toolx.src" and "tool-test.src" fail the checks below. "tool.exe.src" passes on its
  // dot. Program "tool.exe" never matches "tool.src" because the prefix differs.
  if (!absl::StartsWith(base, program)) return false;
  const absl::string_view suffix = base.substr(program.size());
  if (suffix.empty()) return false;
  if (suffix[0] == '.') return true;
  return absl::StartsWith(suffix, "-main.") ||
         absl::StartsWith(suffix, "_main.");
}

bool ContainsHelppackageFlags::operator()(absl::string_view filename) const {
  return reporting_internal::InCandidatePackage(*GetCandidatePackageDirs(),
                                                filename);
}

const std::unordered_set<std::string>*
ContainsHelppackageFlags::GetCandidatePackageDirs() {
  // The function-local static is initialised once, even under concurrent first calls. The heap set
  // is never freed, so the returned pointer stays valid for the rest of the process.
  static const std::unordered_set<std::string>* const packages = [] {
    std::unordered_set<std::string> main_files;
    absl::flags_internal::ForEachFlag([&](absl::CommandLineFlag& flag) {
      // Retired flags are skipped; they only reserve a name.
      if (flag.IsRetired()) return;
      std::string file = flag.Filename();
      if (IsProgramMainFile(file)) main_files.insert(std::move(file));
    });
    return new std::unordered_set<std::string>(
        reporting_internal::CandidatePackageDirs(BuildInfo::TargetLabel(),
                                                 main_files));
  }();
  return packages;
}

// In an unstamped build each BuildInfo field is empty, so lines such as "Built by " end with
// nothing. The "Built from" and "Build label" lines are left out entirely when their field is
// empty.
std::string BuildVersionText() {
  std::string text =
      absl::StrCat(absl::flags_internal::ShortProgramInvocationName(), "\n",
                   BuildInfo::BuiltOn(), "\nBuilt by ", BuildInfo::BuiltBy(),
                   "\nBuilt as ", BuildInfo::TargetLabel());
  if (!BuildInfo::BuiltFrom().empty()) {
    absl::StrAppend(&text, "\nBuilt from ", BuildInfo::BuiltFrom());
  }
  if (!BuildInfo::BuildLabel().empty()) {
    absl::StrAppend(&text, "\nBuild label: ", BuildInfo::BuildLabel());
  }
  absl::StrAppend(
      &text, "\nBuild tool: ", BuildInfo::BuildTool(), "\nBuild target ",
      BuildInfo::OutputPath(), "\nBuilt with --verifiable=",
      BuildInfo::BuiltVerifiable() ? "true" : "false",
      "\nBuild FDO type: ", BuildInfo::FdoType(),
      "\nBuild LTO type: ", BuildInfo::LtoType(),
      "\nNo package-manager version information is available.", "\n");
  return text;
}

// Help mode kImportant; the program name is accepted but ignored.
void PrintHelp(const char* /*program_name*/, absl::string_view usage) {
  PrintHelpOfMode(absl::flags_internal::HelpMode::kImportant, usage);
}

void PrintShortHelp(absl::string_view usage) {
  PrintHelpOfMode(absl::flags_internal::HelpMode::kShort, usage);
}

void PrintFlagsHelp(absl::string_view usage) { PrintMatching("", usage); }

void PrintFlagsHelpMatching(absl::string_view filter, absl::string_view usage) {
  PrintMatching(filter, usage);
}

// A null filter means every flag, and an empty usage means the program's own message.
void PrintUsageMatching(const char* /*program_name*/, const char* filter) {
  PrintMatching(filter == nullptr ? "" : filter, "");
}

void PrintUsage() { PrintMatching("", ""); }

std::string DescribeFlag(absl::string_view flag_name) {
  const absl::CommandLineFlag* flag =
      flag_name.empty() ? nullptr : absl::FindCommandLineFlag(flag_name);
  if (flag == nullptr) {
    BASE_LOG(kFile, FATAL) << "Flag '" << flag_name << "' does not exist.";
  }
  std::ostringstream help;
  absl::flags_internal::FlagHelp(help, *flag);
  return help.str();
}

namespace reporting_internal {

std::unordered_set<std::string> CandidatePackageDirs(
    absl::string_view target_label,
    const std::unordered_set<std::string>& main_files) {
  std::unordered_set<std::string> packages;
  // "//a/b:c" leaves rest "a/b:c" and a colon at 3, adding "a/b/". Labels without the "//" prefix
  // or without a colon add nothing.
  if (target_label.size() >= 2 && absl::StartsWith(target_label, "//")) {
    const absl::string_view rest = target_label.substr(2);
    const std::size_t colon = rest.find(':');
    if (colon != absl::string_view::npos) {
      packages.insert(absl::StrCat(rest.substr(0, colon), "/"));
    }
  }
  for (const std::string& file : main_files) {
    packages.insert(std::string(DirectoryOf(file)));
  }
  return packages;
}

bool InCandidatePackage(const std::unordered_set<std::string>& packages,
                        absl::string_view filename) {
  const absl::string_view directory = DirectoryOf(filename);
  for (const std::string& package : packages) {
    // The package ends with '/', so "a/bc/" does not match "a/b/". An empty package, from a main
    // file in the root directory, admits every file.
    if (package.empty() || absl::StartsWith(directory, package)) return true;
  }
  return false;
}

}  // namespace reporting_internal
}  // namespace base
