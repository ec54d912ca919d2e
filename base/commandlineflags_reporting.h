#ifndef PELKO_BASE_COMMANDLINEFLAGS_REPORTING_H_
#define PELKO_BASE_COMMANDLINEFLAGS_REPORTING_H_

// The flag library's usage configuration for this library: how flag file
// names read, which files belong to the program (for --helpshort and
// --helppackage) and the version text; and help printed on demand.

#include <string>
#include <unordered_set>

#include "absl/strings/string_view.h"

namespace base {

// Installs the five functions below into the flag library (later installs
// replace earlier ones). The command-line parse entries call it.
void InstallFlagsUsageConfig();

// Slashes for backslashes, everything up to the last "/vantor3/" dropped,
// leading slashes dropped: "C:\src\vantor3\base\x.cc" reads "base/x.cc".
std::string NormalizeFlagFilename(absl::string_view filename);

// Whether `filename` is one of the program's main files: its base name is
// the short program name followed by "." or by "-main." / "_main.".
bool IsProgramMainFile(absl::string_view filename);

// Whether a file lies in one of the program's packages: the build target's
// package and the directories of its main files' flags.
class ContainsHelppackageFlags {
 public:
  bool operator()(absl::string_view filename) const;

  // Each ends with a separator, or is empty (then every file passes). Built
  // on the first call, fixed afterwards. The build walks the flag registry,
  // which the flag library's help walk holds locked: whoever hands control
  // to that walk builds the set first.
  static const std::unordered_set<std::string>* GetCandidatePackageDirs();
};

// The program's short name and the build information, for --version.
std::string BuildVersionText();

// Help on standard output; the process goes on. An empty usage message
// stands for the program's usage message. Program names are not used.
void PrintHelp(const char* program_name, absl::string_view usage);
void PrintShortHelp(absl::string_view usage);
void PrintFlagsHelp(absl::string_view usage);
// Only the flags whose file name contains `filter` (every flag when empty).
void PrintFlagsHelpMatching(absl::string_view filter, absl::string_view usage);
void PrintUsageMatching(const char* program_name, const char* filter);
void PrintUsage();

// The help text of one flag; a name no flag has is fatal.
std::string DescribeFlag(absl::string_view flag_name);

namespace reporting_internal {

// The packages of a target label ("//a/b:c" gives "a/b/") and the
// directories of the program's main files.
std::unordered_set<std::string> CandidatePackageDirs(
    absl::string_view target_label,
    const std::unordered_set<std::string>& main_files);
bool InCandidatePackage(const std::unordered_set<std::string>& packages,
                        absl::string_view filename);

}  // namespace reporting_internal
}  // namespace base

#endif  // PELKO_BASE_COMMANDLINEFLAGS_REPORTING_H_
