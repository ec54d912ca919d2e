/*
 * Looks flags up by name in abseil's registry and reads, sets, validates and describes them,
 * handling abseil flags and V1 flags through the same CommandLineFlag handle. Most entry points go
 * through FindLiveFlag, so an empty or retired name behaves as absent; IsValidFlagValue does its
 * own lookup and accepts any value for a retired flag. FillFlagInfo builds each
 * CommandLineFlagInfo and adds the type name, validator and variable address only for flags that
 * AsV1Flag recognises. GetAllFlags and FlagsIntoText apply it to the whole registry.
 */
#include "base/flag_access.h"

#include <algorithm>
#include <tuple>

#include "absl/flags/internal/parse.h"
#include "absl/flags/internal/private_handle_accessor.h"
#include "absl/flags/internal/registry.h"
#include "absl/flags/reflection.h"
#include "absl/flags/usage_config.h"
#include "absl/strings/str_cat.h"
#include "base/commandlineflags.h"
#include "base/logging.h"

namespace base {
namespace {

// The source name that the fatal log in GetFlagInfoOrDie is attributed to.
constexpr char kFile[] = "base/commandlineflags";

using absl::flags_internal::PrivateHandleAccessor;

// The live flag of that name; null for none and for a retired one.
absl::CommandLineFlag* FindLiveFlag(absl::string_view name) {
  // An empty name is refused before the registry is consulted.
  if (name.empty()) return nullptr;
  absl::CommandLineFlag* flag = absl::FindCommandLineFlag(name);
  return flag == nullptr || flag->IsRetired() ? nullptr : flag;
}

bool ByFileThenName(const CommandLineFlagInfo& a,
                    const CommandLineFlagInfo& b) {
  // std::tie compares lexicographically, so the file name decides and the flag name only breaks
  // ties.
  return std::tie(a.file_name, a.name) < std::tie(b.file_name, b.name);
}

}  // namespace

bool GetFlagValueText(absl::string_view name, std::string* out) {
  const absl::CommandLineFlag* flag = FindLiveFlag(name);
  if (flag == nullptr) return false;
  *out = flag->CurrentValue();
  return true;
}

std::string SetFlagValueWithMode(absl::string_view name,
                                 absl::string_view value,
                                 FlagSettingMode mode) {
  absl::CommandLineFlag* flag = FindLiveFlag(name);
  if (flag == nullptr) return "";
  std::string error;
  // mode chooses between setting the value, the default, or the value only while unmodified;
  // kProgrammaticChange records the change as made by code rather than the command line.
  if (!PrivateHandleAccessor::ParseFrom(
          *flag, value, mode, absl::flags_internal::kProgrammaticChange,
          error)) {
    // false marks this as a non-fatal usage error, so the refused text is reported and the
    // function returns "".
    absl::flags_internal::ReportUsageError(error, false);
    return "";
  }
  // The confirmation reads the value back from the flag, so "0x20" for an int32 flag is confirmed
  // as 32.
  return absl::StrCat(name, " set to ", flag->CurrentValue(), "\n");
}

std::string SetFlagValue(absl::string_view name, absl::string_view value) {
  return SetFlagValueWithMode(name, value,
                              absl::flags_internal::SET_FLAGS_VALUE);
}

bool FlagSeenOnCommandLine(absl::string_view name) {
  return absl::flags_internal::WasPresentOnCommandLine(name);
}

bool IsValidFlagValue(absl::string_view name, absl::string_view value) {
  if (name.empty()) return false;
  const absl::CommandLineFlag* flag = absl::FindCommandLineFlag(name);
  if (flag == nullptr) return false;
  // Unlike with FindLiveFlag, a retired flag is found here, and it accepts any text.
  if (flag->IsRetired()) return true;
  return PrivateHandleAccessor::ValidateInputValue(*flag, value);
}

void FillFlagInfo(const absl::CommandLineFlag& flag, CommandLineFlagInfo* out) {
  out->name = std::string(flag.Name());
  out->help = flag.Help();
  out->file_name = flag.Filename();
  const CommandLineV1Flag* v1 = AsV1Flag(flag);
  // For abseil's own flags type_name keeps whatever the caller had in it, while has_validator and
  // value_address are reset.
  if (v1 == nullptr) {
    out->has_validator = false;
  } else {
    v1->DetectProgramChange();
    out->type_name = v1->ops().type_name;
    out->has_validator = v1->HasValidator();
  }
  out->current_value = flag.CurrentValue();
  out->default_value = flag.DefaultValue();
  // is_default comes from FlagIsModified rather than from comparing the value texts.
  out->is_default = !FlagIsModified(flag);
  out->value_address = v1 == nullptr ? nullptr : v1->value_address();
}

bool GetFlagInfo(absl::string_view name, CommandLineFlagInfo* out) {
  const absl::CommandLineFlag* flag = FindLiveFlag(name);
  if (flag == nullptr) return false;
  FillFlagInfo(*flag, out);
  return true;
}

CommandLineFlagInfo GetFlagInfoOrDie(absl::string_view name) {
  CommandLineFlagInfo info;
  if (!GetFlagInfo(name, &info)) {
    BASE_LOG(kFile, FATAL) << "Flag '" << name << "' does not exist.";
  }
  return info;
}

void GetAllFlags(std::vector<CommandLineFlagInfo>* out) {
  absl::flags_internal::ForEachFlag([out](absl::CommandLineFlag& flag) {
    // Retired flags are left out of the listing.
    if (flag.IsRetired()) return;
    // Entries are appended after whatever out already held, and the sort below orders old and new
    // entries together.
    out->emplace_back();
    FillFlagInfo(flag, &out->back());
  });
  std::sort(out->begin(), out->end(), &ByFileThenName);
}

std::string FlagsIntoText() {
  std::vector<CommandLineFlagInfo> flags;
  GetAllFlags(&flags);
  std::string text;
  for (const CommandLineFlagInfo& flag : flags) {
    // Values go in as they are, so a value that holds a line feed spreads over two lines.
    absl::StrAppend(&text, "--", flag.name, "=", flag.current_value, "\n");
  }
  return text;
}

}  // namespace base
