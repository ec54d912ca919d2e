#ifndef PELKO_BASE_EARLY_CALLS_H_
#define PELKO_BASE_EARLY_CALLS_H_

// Calls that must wait until InitVantor has returned report themselves here.
// Before start-up ends a report is ignored, logged or fatal as the flags
// temp_bad_calls_before_init_vantor_returns_action and
// temp_grandfathered_bad_calls_before_init_vantor_returns_action say
// (0 ignore, 1 INFO, 2 ERROR, anything else FATAL). Known offenders, named
// by the running module initialiser or by a stack-trace fragment, are
// grandfathered: reported once, at their own action. Afterwards a report
// does nothing.
//
//   base::ReportBadCallBeforeInitVantorReturns("RPC");

#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "absl/types/span.h"

namespace base {

// An allowlisted initialiser name or stack-trace fragment.
struct GrandfatheredEntry {
  std::string_view name;
  // Used when the grandfathered action flag is -1.
  std::uint8_t default_action;
  // Set on the first report that matches; guarded by the allowlist mutex.
  bool reported;
};

// `what` names the kind of call or the object concerned.
void ReportBadCallBeforeInitVantorReturns(const char* what);

// The entry that permits `what` while `running_initializers` run, or null.
const GrandfatheredEntry* FindGrandfatheredEntry(
    std::string_view what, const std::set<std::string>& running_initializers);

// The default action of the entry for `what` in initialiser `name`, or -1.
std::int32_t GrandfatheredAction(const char* what, const char* name);

namespace early_calls_internal {

// The three tables: restricted kinds ("RPC" and "Socket") look only at
// `restricted`; other kinds at `by_initializer`, then at `by_stack`. Both
// initialiser tables are sorted by name.
struct Allowlist {
  absl::Span<GrandfatheredEntry> restricted;
  absl::Span<GrandfatheredEntry> by_initializer;
  absl::Span<GrandfatheredEntry> by_stack;
};

const GrandfatheredEntry* FindEntry(const Allowlist& allowlist,
                                    std::string_view what,
                                    const std::set<std::string>& names);
void Report(Allowlist& allowlist, const char* what);

}  // namespace early_calls_internal
}  // namespace base

#endif  // PELKO_BASE_EARLY_CALLS_H_
