#ifndef PELKO_BASE_FLAG_TEXT_H_
#define PELKO_BASE_FLAG_TEXT_H_

// Flags set from text in the format of flag files:
//
//   # a comment; blank lines and leading white space are skipped
//   --retries=5        one or two dashes; a bool flag alone is "1",
//   --noverbose        "no" + a bool flag's name is "0"
//   prog other_prog    the flag lines after it apply only when a word is
//   --x=1              this program's invocation name or its short name
//
// Setting flagfile reads the files it lists as more text; setting fromenv
// or tryfromenv reads FLAGS_<name> from the environment for each name it
// lists (a missing variable is an error only for fromenv). A file that
// includes itself, or an environment list that leads back to itself, is an
// error and is not followed again.

#include <map>
#include <set>
#include <string>
#include <vector>

#include "absl/flags/commandlineflag.h"
#include "absl/flags/internal/commandlineflag.h"
#include "absl/strings/string_view.h"

namespace base {

// Applies `text` with every flag saved first. A name no flag has is reported
// at once and skipped. Values that flags refuse are collected and written
// together at the end; then with `errors_are_fatal` the process ends with
// status 1, else every flag is restored and the result is false. The
// program name is not used.
bool ReadFlagsFromText(const std::string& text, const char* program_name,
                       bool errors_are_fatal);

// The state of one ReadFlagsFromText call.
class FlagTextParser {
 public:
  explicit FlagTextParser(absl::flags_internal::ValueSource value_source)
      : value_source_(value_source) {}

  // Applies the lines of one text; `source` names it in error lines.
  // Returns the confirmations ("<name> set to <value>\n" ...).
  std::string ProcessOptionsFromText(absl::string_view text,
                                     const char* source);
  // Sets one flag and follows flagfile, fromenv and tryfromenv.
  std::string ProcessSingleOption(absl::CommandLineFlag& flag,
                                  absl::string_view value);
  std::string ProcessFromEnvironment(const std::vector<std::string>& names,
                                     bool errors_are_fatal);

  // By flag name; an empty message is no error.
  const std::map<std::string, std::string>& errors_by_flag() const {
    return errors_by_flag_;
  }
  // Clears the errors of names that were undefined only for the
  // environment lists: those listed in undefok, or all with reparsing
  // allowed.
  void ForgiveUndefinedNames(const std::vector<std::string>& undefok,
                             bool reparsing_allowed);
  // The non-empty messages in name order.
  std::string CollectedErrors() const;

 private:
  std::string ReadFlagFiles(const std::vector<std::string>& files);

  const absl::flags_internal::ValueSource value_source_;
  std::map<std::string, std::string> errors_by_flag_;
  std::set<std::string> undefined_names_;
  // What is being followed now, to refuse following it again inside itself.
  std::vector<std::string> open_flag_files_;
  std::set<std::string> open_environment_names_;
};

}  // namespace base

#endif  // PELKO_BASE_FLAG_TEXT_H_
