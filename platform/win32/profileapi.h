#ifndef PELKO_PLATFORM_WIN32_PROFILEAPI_H_
#define PELKO_PLATFORM_WIN32_PROFILEAPI_H_

#include "platform/win32/windef.h"

// A signed 64-bit value with its 32-bit halves. Windows also declares the
// halves as an anonymous struct, a compiler extension left out here.
union LARGE_INTEGER {
  struct {
    DWORD LowPart;
    LONG HighPart;
  } u;
  LONGLONG QuadPart;
};

// The performance counter: CLOCK_MONOTONIC in nanoseconds, so its frequency
// is 1 GHz. Both fail with ERROR_INVALID_PARAMETER on a null argument.
BOOL QueryPerformanceCounter(LARGE_INTEGER* count);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);

#endif  // PELKO_PLATFORM_WIN32_PROFILEAPI_H_
