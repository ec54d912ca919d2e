#ifndef PELKO_PLATFORM_WIN32_MINWINBASE_H_
#define PELKO_PLATFORM_WIN32_MINWINBASE_H_

#include "platform/win32/windef.h"

// One count of 100-nanosecond ticks since 1601-01-01 00:00:00 UTC, in two
// 32-bit halves.
struct FILETIME {
  DWORD dwLowDateTime;
  DWORD dwHighDateTime;
};
using LPFILETIME = FILETIME*;

#endif  // PELKO_PLATFORM_WIN32_MINWINBASE_H_
