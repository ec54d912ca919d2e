/*
 * Applies flag-file-format text to registered flags. ReadFlagsFromText saves every flag state and
 * then drives a FlagTextParser over the text. The parser walks the text line by line, honours
 * program-name sections and resolves names, including the "no" form of bool flags, then sets each
 * flag through ProcessSingleOption. Setting flagfile, fromenv or tryfromenv leads
 * ProcessSingleOption back into ReadFlagFiles or ProcessFromEnvironment, which use
 * open_flag_files_ and open_environment_names_ to refuse cycles. Unknown names in the text are
 * reported at once. Refused values and environment-list problems collect in errors_by_flag_; after
 * usage handling and undefok forgiveness, any collected error ends the process or restores every
 * flag.
 */
#include "base/flag_text.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>

#include "absl/flags/flag.h"
#include "absl/flags/internal/parse.h"
#include "absl/flags/internal/private_handle_accessor.h"
#include "absl/flags/internal/registry.h"
#include "absl/flags/internal/usage.h"
#include "absl/flags/reflection.h"
#include "absl/flags/usage.h"
#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_split.h"
#include "base/commandlineflags_reporting.h"
#include "base/flag_error.h"
#include "base/flag_parsing.h"
#include "base/logging.h"
#include "base/program_args.h"

namespace base {
namespace {

// Logging source for the program-name notes below.
constexpr char kFile[] = "base/commandlineflags";
constexpr std::size_t kReadChunk = 8092;

using absl::flags_internal::PrivateHandleAccessor;
using SavedFlags =
    std::vector<std::unique_ptr<absl::flags_internal::FlagStateInterface>>;

// Captures the state of each registered flag that offers one, so a failed text can be undone; a
// flag whose SaveState returns null is left out and is not restored.
SavedFlags SaveAllFlags() {
  SavedFlags saved;
  absl::flags_internal::ForEachFlag([&saved](absl::CommandLineFlag& flag) {
    if (auto state = PrivateHandleAccessor::SaveState(flag)) {
      saved.push_back(std::move(state));
    }
  });
  return saved;
}

// An empty name never reaches the registry lookup; a line such as "--=3" or an empty list entry
// yields null, the same as an unknown name.
absl::CommandLineFlag* FindFlag(absl::string_view name) {
  return name.empty() ? nullptr : absl::FindCommandLineFlag(name);
}

// Null counts as not bool, so callers can pass an unchecked lookup, as the "no" check does.
bool IsBoolFlag(const absl::CommandLineFlag* flag) {
  return flag != nullptr && flag->IsOfType<bool>();
}

// The whole file, or nothing after the system error line.
std::string ReadWholeFileOrExit(const std::string& name) {
  // A file that cannot be opened ends the process with status 1 after the name and system message
  // are printed, even when the caller's errors are not fatal.
  std::FILE* file = std::fopen(name.c_str(), "r");
  if (file == nullptr) {
    std::fprintf(stderr, "%s: %s\n", name.c_str(), std::strerror(errno));
    std::exit(1);
  }
  std::string contents;
  char chunk[kReadChunk];
  std::size_t read;
  // Reads fixed chunks until fread returns zero, which happens both at end of file and on a read
  // error; ferror below tells the two apart.
  while ((read = std::fread(chunk, 1, sizeof(chunk), file)) > 0) {
    contents.append(chunk, read);
  }
  if (std::ferror(file)) {
    std::fprintf(stderr, "%s: %s\n", name.c_str(), std::strerror(errno));
    std::exit(1);
  }
  std::fclose(file);
  return contents;
}

// One file under every name that reaches it, where it can be resolved.
std::string FileIdentity(const std::string& name) {
  // realpath resolves relative parts and links so that two spellings of one file compare equal;
  // when it fails, as for a missing file, the name is used as given and the read that follows
  // exits.
  char* resolved = realpath(name.c_str(), nullptr);
  if (resolved == nullptr) return name;
  std::string identity = resolved;
  std::free(resolved);
  return identity;
}

}  // namespace

std::string FlagTextParser::ProcessOptionsFromText(absl::string_view text,
                                                   const char* source) {
  std::string result;
  bool relevant = true;     // flag lines apply
  bool in_section = false;  // within consecutive program-name lines
  std::size_t pos = 0;
  // Each pass skips leading white space, blank lines included, and takes one line up to the next
  // newline; a carriage return stays in the line and so reaches the value.
  while (true) {
    while (pos < text.size() &&
           std::isspace(static_cast<unsigned char>(text[pos]))) {
      ++pos;
    }
    if (pos >= text.size()) break;
    std::size_t end = text.find('\n', pos);
    if (end == absl::string_view::npos) end = text.size();
    const absl::string_view line = text.substr(pos, end - pos);
    pos = end;
    // The line is never empty here, because the skip stopped on a non-space character.
    if (line[0] == '#') continue;
    // A line not starting with a dash names programs. The first line of a run resets relevance, so
    // the flag lines after it apply only if some word in the run matches; later lines of the same
    // run keep that decision, and once a word matches, the remaining words are skipped.
    if (line[0] != '-') {
      if (!in_section) {
        in_section = true;
        relevant = false;
      }
      for (const absl::string_view word : absl::StrSplit(line, ' ')) {
        if (relevant) break;
        if (word == GetArgvZero() || word == GetInvocationShortName()) {
          relevant = true;
          continue;
        }
        // Words are names, not patterns: one line for each name compared.
        BASE_LOG(kFile, INFO) << "MatchPath called when not supported";
        BASE_LOG(kFile, INFO) << "MatchPath called when not supported";
      }
      continue;
    }
    // A flag line ends a run of program-name lines, so the next such line opens a new section;
    // comment lines leave the run open.
    in_section = false;
    if (!relevant) continue;
    absl::string_view option = line.substr(1);
    // One or two leading dashes are accepted; with three, the name keeps a dash and is reported as
    // unknown.
    if (absl::StartsWith(option, "-")) option.remove_prefix(1);
    const std::size_t equals = option.find('=');
    const absl::string_view name = option.substr(0, equals);
    absl::CommandLineFlag* flag = FindFlag(name);
    if (flag != nullptr) {
      // A value after "=" is set as given; a bool flag with no value means "1"; a non-bool flag
      // with no value is skipped, with neither an error nor a change.
      if (equals != absl::string_view::npos) {
        result += ProcessSingleOption(*flag, option.substr(equals + 1));
      } else if (IsBoolFlag(flag)) {
        result += ProcessSingleOption(*flag, "1");
      }
      continue;
    }
    // Only an unknown name gets the "no" reading, and only for a bool flag, which becomes "0"
    // whatever follows "="; "--notext_v1_bool=1" still clears it.
    absl::CommandLineFlag* negated =
        absl::StartsWith(name, "no") ? FindFlag(name.substr(2)) : nullptr;
    if (IsBoolFlag(negated)) {
      result += ProcessSingleOption(*negated, "0");
      continue;
    }
    // Unknown names are reported at once and are never stored in errors_by_flag_, so they never
    // make ReadFlagsFromText fail or restore flags.
    ReportFlagError(kPlainError,
                    "ERROR: flag '%s' specified in %s does not exist\n",
                    std::string(name).c_str(), source);
  }
  return result;
}

std::string FlagTextParser::ProcessSingleOption(absl::CommandLineFlag& flag,
                                                absl::string_view value) {
  std::string error;
  // The value source given at construction goes with each set; with kProgrammaticChange, the tests
  // show the flag does not count as specified on the command line.
  if (!PrivateHandleAccessor::ParseFrom(flag, value,
                                        absl::flags_internal::SET_FLAGS_VALUE,
                                        value_source_, error)) {
    // A refused value on a retired flag is dropped without a message. Messages are keyed by flag
    // name, so a later refusal of the same flag replaces the earlier one.
    if (!flag.IsRetired()) {
      errors_by_flag_[std::string(flag.Name())] = "ERROR: " + error;
    }
    return "";
  }
  // CurrentValue is the flag's own text after parsing, so "0x2" confirms as "2".
  std::string result =
      absl::StrCat(flag.Name(), " set to ", flag.CurrentValue(), "\n");
  // Setting one of these three flags continues the walk inside this call, with the flag's new
  // list, before the next line of the current text.
  if (flag.Name() == "flagfile") {
    result += ReadFlagFiles(absl::GetFlag(FLAGS_flagfile));
  } else if (flag.Name() == "fromenv") {
    result += ProcessFromEnvironment(absl::GetFlag(FLAGS_fromenv), true);
  } else if (flag.Name() == "tryfromenv") {
    result += ProcessFromEnvironment(absl::GetFlag(FLAGS_tryfromenv), false);
  }
  return result;
}

std::string FlagTextParser::ReadFlagFiles(
    const std::vector<std::string>& files) {
  std::string result;
  for (const std::string& name : files) {
    const std::string identity = FileIdentity(name);
    // Only files open in the current chain of nested reads are refused, so one file may be read
    // twice in a row; all such errors share the "flagfile" key, so only the last one remains.
    if (std::find(open_flag_files_.begin(), open_flag_files_.end(), identity) !=
        open_flag_files_.end()) {
      errors_by_flag_["flagfile"] =
          absl::StrCat("ERROR: flag file '", name, "' includes itself\n");
      continue;
    }
    const std::string contents = ReadWholeFileOrExit(name);
    // Pushed only for the nested walk and popped after it, so the vector always mirrors the
    // current chain.
    open_flag_files_.push_back(identity);
    result += ProcessOptionsFromText(contents, name.c_str());
    open_flag_files_.pop_back();
  }
  return result;
}

std::string FlagTextParser::ProcessFromEnvironment(
    const std::vector<std::string>& names, bool errors_are_fatal) {
  std::string result;
  for (const std::string& name : names) {
    absl::CommandLineFlag* flag = FindFlag(name);
    // Remembered in undefined_names_ so that ForgiveUndefinedNames can clear this error later.
    if (flag == nullptr) {
      errors_by_flag_[name] =
          absl::StrCat("ERROR: Unknown command line flag '", name,
                       "' (via --fromenv or --tryfromenv)\n");
      undefined_names_.insert(name);
      continue;
    }
    const std::string variable = "FLAGS_" + name;
    const char* value = std::getenv(variable.c_str());
    // A missing variable is an error only for fromenv; tryfromenv passes over it.
    if (value == nullptr) {
      if (errors_are_fatal) {
        errors_by_flag_[name] =
            absl::StrCat("ERROR: ", variable, " not found in environment\n");
      }
      continue;
    }
    const absl::string_view text = value;
    // A value that is exactly a list flag's name is refused at once, and the message shows the
    // value rather than the flag's name.
    if (text == "fromenv" || text == "tryfromenv") {
      errors_by_flag_[name] = absl::StrCat(
          "ERROR: infinite recursion on environment flag '", text, "'\n");
      continue;
    }
    // A list that leads back to a name being followed would never end.
    if (!open_environment_names_.insert(name).second) {
      errors_by_flag_[name] = absl::StrCat(
          "ERROR: infinite recursion on environment flag '", name, "'\n");
      continue;
    }
    // The name stays in the set while its value is applied, which may recurse: with
    // FLAGS_fromenv="text_v1,fromenv", following "fromenv" sets text_v1 and then meets "fromenv"
    // again, which the set refuses.
    if (!flag->IsRetired()) result += ProcessSingleOption(*flag, text);
    open_environment_names_.erase(name);
  }
  return result;
}

void FlagTextParser::ForgiveUndefinedNames(
    const std::vector<std::string>& undefok, bool reparsing_allowed) {
  // Only names recorded as undefined are cleared, so undefok cannot hide a refused value of a
  // defined flag; operator[] may create an empty entry, which counts as no error.
  for (const std::string& name : undefok) {
    if (undefined_names_.count(name) != 0) errors_by_flag_[name].clear();
    // An undefok name also forgives its "no" form.
    if (undefined_names_.count("no" + name) != 0) {
      errors_by_flag_["no" + name].clear();
    }
  }
  if (reparsing_allowed) {
    for (const std::string& name : undefined_names_) {
      errors_by_flag_[name].clear();
    }
  }
}

std::string FlagTextParser::CollectedErrors() const {
  std::string errors;
  // Map order sorts the output by flag name; messages are joined without separators, and empty
  // ones add nothing.
  for (const auto& [name, message] : errors_by_flag_) errors += message;
  return errors;
}

bool ReadFlagsFromText(const std::string& text, const char* /*program_name*/,
                       bool errors_are_fatal) {
  // Saved before anything is applied, so a failed text can be undone as a whole.
  SavedFlags saved = SaveAllFlags();
  FlagTextParser parser(absl::flags_internal::kProgrammaticChange);
  parser.ProcessOptionsFromText(text, "user-provided string");
  ContainsHelppackageFlags::GetCandidatePackageDirs();
  // Usage flags set by the text are acted on here; any result other than -1 ends the process with
  // that status before errors are looked at.
  const int exit_code = absl::flags_internal::HandleUsageFlags(
      std::cout, absl::ProgramUsageMessage());
  if (exit_code != -1) std::exit(exit_code);
  // undefok is read after the whole text is applied, so the text may set it itself.
  parser.ForgiveUndefinedNames(absl::GetFlag(FLAGS_undefok),
                               FlagReparsingAllowed());
  const std::string errors = parser.CollectedErrors();
  // Only collected errors count; names reported as unknown during the walk still leave the result
  // true.
  if (errors.empty()) return true;
  ReportFlagErrorText(kFatalError, errors);
  if (errors_are_fatal) std::exit(1);
  // Every saved flag returns to its state from before the call, including the ones the text set
  // without trouble.
  for (const auto& state : saved) state->Restore();
  return false;
}

}  // namespace base
