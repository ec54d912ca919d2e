/*
 * Runs abseil's command-line parser on argv and then rearranges argv in place for the caller.
 * Parse installs the usage configuration, records argv, calls GetCandidatePackageDirs and runs the
 * parser with the parsed arguments removed; it then exits if any V1 flag's default fails its
 * validator. ParseFlags and ParseNonHelpFlags differ only in whether usage flags are handled. With
 * remove_flags, argv keeps only the parser's kept arguments; otherwise flags are moved ahead of
 * the positional arguments and the index where those start is returned.
 */
#include "base/flag_parsing.h"

#include <atomic>
#include <cstdlib>
#include <string>
#include <unordered_set>
#include <vector>

#include "absl/flags/internal/parse.h"
#include "absl/flags/internal/registry.h"
#include "absl/flags/usage_config.h"
#include "absl/strings/str_cat.h"
#include "base/commandlineflags.h"
#include "base/commandlineflags_reporting.h"
#include "base/program_args.h"

namespace base {
namespace {

using absl::flags_internal::ArgvListAction;
using absl::flags_internal::OnUndefinedFlag;
using absl::flags_internal::UsageFlagsAction;

// Relaxed ordering is enough here: the switch is a lone value, and no other data is published
// through it.
std::atomic<bool> reparsing_allowed{false};

// The flag library of this version does not ask flags whether their unset
// default is valid: a V1 flag whose validator refuses its default must be
// given on the command line.
void RequireValidDefaults() {
  // The check covers every flag, so each failing one is reported, not just the first.
  bool all_valid = true;
  absl::flags_internal::ForEachFlag([&](absl::CommandLineFlag& flag) {
    const CommandLineV1Flag* v1 = AsV1Flag(flag);
    if (v1 == nullptr || v1->DefaultValueIsValid()) return;
    absl::flags_internal::ReportUsageError(
        absl::StrCat("flag '", flag.Name(),
                     "' must be set on the command line: its default value "
                     "does not pass validation"),
        true);
    all_valid = false;
  });
  // The exit comes only after the loop, so every failing default has been reported first.
  if (!all_valid) std::exit(1);
}

std::vector<char*> Parse(int argc, char** argv, UsageFlagsAction usage,
                         OnUndefinedFlag on_undefined) {
  InstallFlagsUsageConfig();
  RecordArgv(argc, argv);
  ContainsHelppackageFlags::GetCandidatePackageDirs();
  std::vector<char*> kept = absl::flags_internal::ParseCommandLineImpl(
      argc, argv, ArgvListAction::kRemoveParsedArgs, usage, on_undefined);
  // Checked after parsing, so a flag whose default fails can still be set on the command line.
  RequireValidDefaults();
  return kept;
}

// Points *argv at the last kept.size() slots, which then hold `kept`.
void KeepOnly(const std::vector<char*>& kept, int* argc, char*** argv) {
  // Overwrites the last kept.size() slots. Example: argc 5 with kept {prog, a} gives slots at
  // argv+3, holding prog and a, and argc becomes 2.
  char** slots = *argv + (*argc - static_cast<int>(kept.size()));
  for (std::size_t i = 0; i < kept.size(); ++i) slots[i] = kept[i];
  *argv = slots;
  *argc = static_cast<int>(kept.size());
}

std::uint32_t ParseFlagsImpl(int* argc, char*** argv, bool remove_flags,
                             UsageFlagsAction usage) {
  // After AllowFlagReparsing, unknown flags are ignored rather than aborting.
  const std::vector<char*> kept =
      Parse(*argc, *argv, usage,
            FlagReparsingAllowed() ? OnUndefinedFlag::kIgnoreUndefined
                                   : OnUndefinedFlag::kAbortIfUndefined);
  if (remove_flags) {
    KeepOnly(kept, argc, argv);
    // Returns 1 because argv now holds only argv[0] and the positional arguments.
    return 1;
  }
  // Flags first, then the positional arguments; identity by pointer.
  const std::unordered_set<const char*> positional(kept.begin() + 1,
                                                   kept.end());
  char** args = *argv;
  int next = 1;
  // Example: {prog, --x=1, a, --y, b} with kept {prog, a, b} becomes {prog, --x=1, --y, a, b}, and
  // 3 is returned.
  for (int i = 1; i < *argc; ++i) {
    if (positional.count(args[i]) == 0) args[next++] = args[i];
  }
  const int first_positional = next;
  for (std::size_t i = 1; i < kept.size(); ++i) args[next++] = kept[i];
  *argc = next;
  return static_cast<std::uint32_t>(first_positional);
}

}  // namespace

std::uint32_t ParseFlags(int* argc, char*** argv, bool remove_flags) {
  return ParseFlagsImpl(argc, argv, remove_flags,
                        UsageFlagsAction::kHandleUsage);
}

std::uint32_t ParseNonHelpFlags(int* argc, char*** argv, bool remove_flags) {
  return ParseFlagsImpl(argc, argv, remove_flags,
                        UsageFlagsAction::kIgnoreUsage);
}

void ParseFlagsAndStripArgs(int* argc, char*** argv) {
  // Always handles usage flags and aborts on unknown ones, whether or not AllowFlagReparsing was
  // called.
  KeepOnly(Parse(*argc, *argv, UsageFlagsAction::kHandleUsage,
                 OnUndefinedFlag::kAbortIfUndefined),
           argc, argv);
}

void AllowFlagReparsing() {
  reparsing_allowed.store(true, std::memory_order_relaxed);
}

bool FlagReparsingAllowed() {
  return reparsing_allowed.load(std::memory_order_relaxed);
}

}  // namespace base
