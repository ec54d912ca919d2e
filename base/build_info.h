#ifndef PELKO_BASE_BUILD_INFO_H_
#define PELKO_BASE_BUILD_INFO_H_

// How this binary was built: who, where, when, from which revision, with
// which tool and for which target. The build stamps the values into the
// fields of BuildStamp; a build that stamps nothing leaves them all zero, and
// the accessors then answer "unknown" in each field's own way (empty texts,
// "<unknown>" number texts, -1 numbers, a "modified" client).

#include <cstdint>

#include "absl/strings/string_view.h"

namespace base {

// The stamped fields. Texts are NUL-terminated; unstamped texts are empty.
struct BuildStamp {
  const char* builder;
  const char* build_tool;
  const char* build_id;
  const char* client_directory;
  const char* build_host;
  const char* output_path;
  const char* label;
  const char* source_file_system;
  const char* built_on;
  std::int64_t changelist;  // 0 unknown, -1 none
  const char* changelist_text;
  std::int32_t aux_number;  // 0 unknown, -1 none
  const char* aux_number_text;
  std::int32_t client_state;  // 1 mint, 0 modified, else unknown
  std::int64_t timestamp;     // Unix seconds, 0 when unstamped
  std::int32_t verifiable;
  std::int32_t aux_flag;
  std::int64_t baseline_changelist;
  const char* depot_path;
  const char* built_from;
  const char* target_label;
  const char* configuration_name;
  const char* fdo_type;
  const char* lto_type;
};

// This binary's stamp.
const BuildStamp& ThisBuildStamp();

class BuildInfo {
 public:
  enum ClientStateValue : std::int32_t {
    kMint = 0,
    kModified = 1,
    kUnknown = 2
  };

  static absl::string_view BuiltBy();
  static absl::string_view BuildTool();
  static absl::string_view BuildId();
  static absl::string_view ClientDirectory();
  static absl::string_view BuildHost();
  static absl::string_view OutputPath();
  static absl::string_view BuildLabel();
  static absl::string_view SourceFileSystem();
  static std::int64_t AlwaysZero() { return 0; }
  static absl::string_view BuiltOn();
  static std::int64_t Timestamp();
  static absl::string_view ChangelistText();
  static absl::string_view AuxNumberText();
  static std::int32_t Changelist();
  static std::int32_t BaselineChangelist();
  static std::int32_t AuxNumber();
  static ClientStateValue ClientState();
  static absl::string_view ClientStateText();
  static absl::string_view DepotPath();
  static absl::string_view BuiltFrom();
  static absl::string_view TargetLabel();
  static absl::string_view ConfigurationName();
  static bool AuxFlag();
  static bool BuiltVerifiable();
  static absl::string_view FdoType();
  static absl::string_view LtoType();
};

namespace build_info_internal {

// The rules that turn stamped numbers into answers.
absl::string_view NumberText(std::int64_t number, const char* text);
std::int32_t PositiveOrNone(std::int64_t number);
BuildInfo::ClientStateValue ClientStateOf(std::int32_t stamped);
absl::string_view ClientStateTextOf(std::int32_t stamped);

}  // namespace build_info_internal
}  // namespace base

#endif  // PELKO_BASE_BUILD_INFO_H_
