#ifndef PELKO_BASE_FLAG_ACCESS_H_
#define PELKO_BASE_FLAG_ACCESS_H_

// Any registered flag by name: abseil's own flags and V1 flags alike. An
// empty name, or a retired flag's, finds nothing.

#include <string>
#include <vector>

#include "absl/flags/commandlineflag.h"
#include "absl/flags/internal/commandlineflag.h"
#include "absl/strings/string_view.h"

namespace base {

using FlagSettingMode = absl::flags_internal::FlagSettingMode;

// The description of one flag.
struct CommandLineFlagInfo {
  std::string name;
  // A V1 flag's type name ("" for an unknown type); left alone for abseil's
  // own flags.
  std::string type_name;
  std::string help;
  std::string current_value;
  std::string default_value;
  std::string file_name;  // normalised by the usage configuration
  bool has_validator = false;
  bool is_default = true;
  const void* value_address = nullptr;  // a V1 flag's variable
};

// The current value as text; false (and `out` untouched) without a flag.
bool GetFlagValueText(absl::string_view name, std::string* out);

// Sets the value (or the default, or the value while unmodified) from text.
// Returns "<name> set to <value>\n"; "" without a flag, or, after an
// "ERROR: " line on standard error, when the flag refuses the text.
std::string SetFlagValueWithMode(absl::string_view name,
                                 absl::string_view value, FlagSettingMode mode);
std::string SetFlagValue(absl::string_view name, absl::string_view value);

// Whether the last command-line parse saw the flag. Fatal before any parse.
bool FlagSeenOnCommandLine(absl::string_view name);

// Whether the flag would accept the text; a retired flag accepts anything.
bool IsValidFlagValue(absl::string_view name, absl::string_view value);

bool GetFlagInfo(absl::string_view name, CommandLineFlagInfo* out);
// As GetFlagInfo; a name no flag has is fatal.
CommandLineFlagInfo GetFlagInfoOrDie(absl::string_view name);
void FillFlagInfo(const absl::CommandLineFlag& flag, CommandLineFlagInfo* out);

// Appends every flag's description, then sorts all of `out` by file name,
// then name.
void GetAllFlags(std::vector<CommandLineFlagInfo>* out);

// "--<name>=<value>\n" for every flag in the order of GetAllFlags; values
// are neither quoted nor escaped.
std::string FlagsIntoText();

}  // namespace base

#endif  // PELKO_BASE_FLAG_ACCESS_H_
