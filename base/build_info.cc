/*
 * Answers BuildInfo's static queries from ThisBuildStamp, here a value-initialised constant with
 * null texts and zero numbers. The rules in build_info_internal turn stamped numbers into answers:
 * 0 reads as unknown, -1 as none, and client state maps to an enum. So this build reports empty
 * texts, "<unknown>" number texts, -1 numbers and a modified client.
 */
#include "base/build_info.h"

namespace base {
namespace {

// Null texts in an unstamped build become empty views instead of being dereferenced.
absl::string_view Text(const char* field) {
  return field == nullptr ? absl::string_view() : absl::string_view(field);
}

}  // namespace

const BuildStamp& ThisBuildStamp() {
  // This tree's builds stamp nothing.
  static constexpr BuildStamp kStamp{};
  return kStamp;
}

namespace build_info_internal {

// 0 gives "<unknown>" and -1 gives an empty text; other numbers give the stamped text, which is
// empty when that is null.
absl::string_view NumberText(std::int64_t number, const char* text) {
  if (number == 0) return "<unknown>";
  if (number == -1) return "";
  return Text(text);
}

// Only positive numbers pass; 0 and every negative give -1.
std::int32_t PositiveOrNone(std::int64_t number) {
  return number > 0 ? static_cast<std::int32_t>(number) : -1;
}

// The enum values do not match the stamped numbers: stamped 1 is kMint (0) and stamped 0 is
// kModified (1), so the all-zero stamp reports modified.
BuildInfo::ClientStateValue ClientStateOf(std::int32_t stamped) {
  if (stamped == 1) return BuildInfo::kMint;
  if (stamped == 0) return BuildInfo::kModified;
  return BuildInfo::kUnknown;
}

absl::string_view ClientStateTextOf(std::int32_t stamped) {
  // Every enumerator is handled; kUnknown breaks out to the shared "unknown" return.
  switch (ClientStateOf(stamped)) {
    case BuildInfo::kMint:
      return "mint";
    case BuildInfo::kModified:
      return "modified";
    case BuildInfo::kUnknown:
      break;
  }
  return "unknown";
}

}  // namespace build_info_internal

using build_info_internal::NumberText;
using build_info_internal::PositiveOrNone;

absl::string_view BuildInfo::BuiltBy() {
  return Text(ThisBuildStamp().builder);
}
absl::string_view BuildInfo::BuildTool() {
  return Text(ThisBuildStamp().build_tool);
}
absl::string_view BuildInfo::BuildId() {
  return Text(ThisBuildStamp().build_id);
}
absl::string_view BuildInfo::ClientDirectory() {
  return Text(ThisBuildStamp().client_directory);
}
absl::string_view BuildInfo::BuildHost() {
  return Text(ThisBuildStamp().build_host);
}
absl::string_view BuildInfo::OutputPath() {
  return Text(ThisBuildStamp().output_path);
}
absl::string_view BuildInfo::BuildLabel() {
  return Text(ThisBuildStamp().label);
}
absl::string_view BuildInfo::SourceFileSystem() {
  return Text(ThisBuildStamp().source_file_system);
}
absl::string_view BuildInfo::BuiltOn() {
  return Text(ThisBuildStamp().built_on);
}
std::int64_t BuildInfo::Timestamp() { return ThisBuildStamp().timestamp; }
// With the zero stamp this returns "<unknown>", while Changelist() returns -1.
absl::string_view BuildInfo::ChangelistText() {
  return NumberText(ThisBuildStamp().changelist,
                    ThisBuildStamp().changelist_text);
}
absl::string_view BuildInfo::AuxNumberText() {
  return NumberText(ThisBuildStamp().aux_number,
                    ThisBuildStamp().aux_number_text);
}
std::int32_t BuildInfo::Changelist() {
  return PositiveOrNone(ThisBuildStamp().changelist);
}
std::int32_t BuildInfo::BaselineChangelist() {
  return PositiveOrNone(ThisBuildStamp().baseline_changelist);
}
// The 32-bit stamped field widens to 64 bits for the shared rule.
std::int32_t BuildInfo::AuxNumber() {
  return PositiveOrNone(ThisBuildStamp().aux_number);
}
BuildInfo::ClientStateValue BuildInfo::ClientState() {
  return build_info_internal::ClientStateOf(ThisBuildStamp().client_state);
}
absl::string_view BuildInfo::ClientStateText() {
  return build_info_internal::ClientStateTextOf(ThisBuildStamp().client_state);
}
absl::string_view BuildInfo::DepotPath() {
  return Text(ThisBuildStamp().depot_path);
}
absl::string_view BuildInfo::BuiltFrom() {
  return Text(ThisBuildStamp().built_from);
}
absl::string_view BuildInfo::TargetLabel() {
  return Text(ThisBuildStamp().target_label);
}
absl::string_view BuildInfo::ConfigurationName() {
  return Text(ThisBuildStamp().configuration_name);
}
// Any non-zero stamped value counts as true.
bool BuildInfo::AuxFlag() { return ThisBuildStamp().aux_flag != 0; }
bool BuildInfo::BuiltVerifiable() { return ThisBuildStamp().verifiable != 0; }
absl::string_view BuildInfo::FdoType() {
  return Text(ThisBuildStamp().fdo_type);
}
absl::string_view BuildInfo::LtoType() {
  return Text(ThisBuildStamp().lto_type);
}

}  // namespace base
