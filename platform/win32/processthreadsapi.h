#ifndef PELKO_PLATFORM_WIN32_PROCESSTHREADSAPI_H_
#define PELKO_PLATFORM_WIN32_PROCESSTHREADSAPI_H_

#include "platform/win32/windef.h"

// The operating system's id of the calling thread: unique among the live
// threads of the machine, fixed for the thread's life.
DWORD GetCurrentThreadId();

#endif  // PELKO_PLATFORM_WIN32_PROCESSTHREADSAPI_H_
