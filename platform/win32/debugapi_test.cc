/*
 * Checks that DebugBreak raises SIGTRAP. A temporary handler counts the signal, and a death test
 * shows that an unhandled one ends the process.
 */
#include "platform/win32/debugapi.h"

#include <gtest/gtest.h>

#include <csignal>

namespace {

volatile std::sig_atomic_t breakpoints = 0;

TEST(DebugBreakTest, RaisesTheBreakpointSignal) {
  void (*previous)(int) = std::signal(SIGTRAP, [](int) { ++breakpoints; });
  DebugBreak();
  // Restores the earlier disposition before checking, so the handler does not outlive this test.
  std::signal(SIGTRAP, previous);
  EXPECT_EQ(breakpoints, 1);
}

TEST(DebugBreakDeathTest, EndsAProcessWithoutDebuggerOrHandler) {
  EXPECT_EXIT(DebugBreak(), ::testing::KilledBySignal(SIGTRAP), "");
}

}  // namespace
