/*
 * Provides the Win32 debugging calls on POSIX: a breakpoint raises SIGTRAP, and debug output is
 * discarded.
 */
#include "platform/win32/debugapi.h"

#include <csignal>

void DebugBreak() { std::raise(SIGTRAP); }

void OutputDebugStringA(const char* /*lpOutputString*/) {}
