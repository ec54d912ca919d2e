#ifndef PELKO_PLATFORM_WIN32_ERRHANDLINGAPI_H_
#define PELKO_PLATFORM_WIN32_ERRHANDLINGAPI_H_

#include "platform/win32/windef.h"

// The calling thread's last-error code. Every layer function that fails sets
// the code that Windows sets for that failure.
DWORD GetLastError();
void SetLastError(DWORD error);

// Maps an errno value to the Win32 error code of the same failure;
// ERROR_INVALID_PARAMETER when there is no closer one.
DWORD Win32ErrorFromErrno(int error);

#endif  // PELKO_PLATFORM_WIN32_ERRHANDLINGAPI_H_
