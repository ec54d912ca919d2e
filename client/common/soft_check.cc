/*
 * Breaks into the debugger after a failed soft check only when the delegate asks.
 */
#include "client/common/soft_check.h"

#include "platform/win32/windows.h"

namespace pelko::internal {

void BreakOnAssertionIfAsked(const MetricsDelegate& metrics_delegate) {
  if (metrics_delegate.break_on_assertion()) DebugBreak();
}

}  // namespace pelko::internal
