#include "client/base/debug_break.h"

#include <atomic>
#include <cstdint>

#include "platform/win32/windows.h"

namespace pelko {
namespace {

// Only the lowest bit is tested.
std::atomic<std::uint8_t> break_into_debugger{0};

}  // namespace

void MaybeBreakIntoDebugger() {
  if (break_into_debugger.load(std::memory_order_relaxed) & 1) DebugBreak();
}

void EnableBreakIntoDebugger() { break_into_debugger.exchange(1); }

}  // namespace pelko
