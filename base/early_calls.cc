/*
 * Decides whether a call made before InitVantor returns is ignored, logged or fatal. Report reads
 * the two action flags and asks FindEntry for an allowlist entry that matches the running module
 * initialisers or the stack. A found entry gets the grandfathered action once; any other call gets
 * the bad-call action. ProgramAllowlist builds the program's allowlist on first use, and every
 * public function goes through it.
 */
#include "base/early_calls.h"

#include <algorithm>
#include <string>

#include "absl/base/call_once.h"
#include "absl/base/const_init.h"
#include "absl/synchronization/mutex.h"
#include "base/examine_stack.h"
#include "base/init_vantor.h"
#include "base/log_message.h"
#include "base/log_severity.h"
#include "base/vantorinit.h"

namespace base {
namespace {

// Reports speak for the start-up sequence.
constexpr char kFile[] = "base/init_vantor";

// The assert fails the build if the text, four trailing spaces included, stops being 36 characters
// long.
constexpr char kDocumentation[] = "Read base/early_calls.h for why.    ";
static_assert(sizeof(kDocumentation) - 1 == 36);

// This program's initialisers that may still make such calls.
GrandfatheredEntry by_initializer_table[] = {
    {"command_line_flags_parsed", 2, false},
    {"command_line_flags_parsing", 2, false},
    {"util_os_core_image_info_initializer", 2, false},
};

// Constant-initialised, so it can be locked before dynamic initialisation; it guards only
// `reported`.
ABSL_CONST_INIT absl::Mutex allowlist_mutex(absl::kConstInit);

bool IsRestrictedKind(std::string_view what) {
  return what == "RPC" || what == "Socket";
}

bool NameLess(const GrandfatheredEntry& entry, std::string_view name) {
  return entry.name < name;
}

const GrandfatheredEntry* FindByName(absl::Span<GrandfatheredEntry> table,
                                     std::string_view name) {
  // lower_bound needs the table sorted by name, and a hit must still match the name exactly.
  auto it = std::lower_bound(table.begin(), table.end(), name, NameLess);
  return it != table.end() && it->name == name ? &*it : nullptr;
}

int SeverityOfAction(std::int32_t action) {
  switch (action) {
    case 1:
      return INFO;
    case 2:
      return ERROR;
    default:
      return FATAL;
  }
}

early_calls_internal::Allowlist& ProgramAllowlist() {
  static absl::once_flag sorted;
  // Sorts the table once, on first use, whatever order the entries are written in.
  absl::call_once(sorted, [] {
    std::sort(std::begin(by_initializer_table), std::end(by_initializer_table),
              [](const GrandfatheredEntry& a, const GrandfatheredEntry& b) {
                return a.name < b.name;
              });
  });
  static early_calls_internal::Allowlist allowlist{
      {}, absl::MakeSpan(by_initializer_table), {}};
  return allowlist;
}

}  // namespace

namespace early_calls_internal {

const GrandfatheredEntry* FindEntry(const Allowlist& allowlist,
                                    std::string_view what,
                                    const std::set<std::string>& names) {
  const bool restricted = IsRestrictedKind(what);
  const absl::Span<GrandfatheredEntry> table =
      restricted ? allowlist.restricted : allowlist.by_initializer;
  const GrandfatheredEntry* candidate = nullptr;
  // With several matching initialisers, the last one in the set's sorted order wins, e.g.
  // early_calls_reporter over early_calls_quiet.
  for (const std::string& name : names) {
    if (const GrandfatheredEntry* found = FindByName(table, name)) {
      candidate = found;
    }
  }
  // Restricted kinds stop here, as does a by-initializer hit; an empty stack table means no stack
  // trace is built at all.
  if (restricted || candidate != nullptr || allowlist.by_stack.empty()) {
    return candidate;
  }
  const std::string stack = CurrentStackTrace();
  for (const GrandfatheredEntry& entry : allowlist.by_stack) {
    // Any entry whose name occurs anywhere in the trace text matches; the first in table order
    // wins.
    if (stack.find(entry.name) != std::string::npos) return &entry;
  }
  return nullptr;
}

void Report(Allowlist& allowlist, const char* what) {
  // Once start-up has finished a report does nothing, whatever the flags say.
  if (GetInitVantorState() == AFTER_INIT_VANTOR) return;
  const std::int32_t grandfathered_action =
      FLAGS_temp_grandfathered_bad_calls_before_init_vantor_returns_action;
  const std::int32_t bad_action =
      FLAGS_temp_bad_calls_before_init_vantor_returns_action;
  if (grandfathered_action == 0 && bad_action == 0) return;

  std::set<std::string> running;
  GetRunningModuleInitializers(&running);
  // Found entries are the allowlist's own, so writing through them is safe.
  auto* entry =
      const_cast<GrandfatheredEntry*>(FindEntry(allowlist, what, running));
  std::int32_t action = bad_action;
  if (entry != nullptr) {
    {
      absl::MutexLock lock(&allowlist_mutex);
      // The first matching report takes the grandfathered action and marks the entry; later ones
      // get 0 and stay silent.
      action = entry->reported ? 0 : grandfathered_action;
      entry->reported = true;
    }
    // A grandfathered flag of -1 defers to the entry's default action, e.g. default 2 gives one
    // ERROR.
    if (action == -1) action = entry->default_action;
  }
  if (action == 0) return;

  std::string running_text;
  for (const std::string& name : running) {
    if (!running_text.empty()) running_text += ' ';
    running_text += name;
  }
  LogMessage message(kFile, __LINE__, SeverityOfAction(action));
  message << what << ": InitVantor() has not finished yet.  " << kDocumentation
          << "Initializers running: { " << running_text << " }   ";
  if (entry != nullptr) message << "grandfathered: " << entry->name << "  ";
  message << CurrentStackTrace();
}

}  // namespace early_calls_internal

void ReportBadCallBeforeInitVantorReturns(const char* what) {
  early_calls_internal::Report(ProgramAllowlist(), what);
}

const GrandfatheredEntry* FindGrandfatheredEntry(
    std::string_view what, const std::set<std::string>& running_initializers) {
  return early_calls_internal::FindEntry(ProgramAllowlist(), what,
                                         running_initializers);
}

std::int32_t GrandfatheredAction(const char* what, const char* name) {
  const GrandfatheredEntry* entry = FindGrandfatheredEntry(what, {name});
  return entry == nullptr ? -1 : entry->default_action;
}

}  // namespace base
