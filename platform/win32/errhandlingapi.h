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

// Raises a software exception on the calling thread.
//
// This layer has no structured exception handling. The one exception it
// knows is the debugger's thread-naming exception, code 0x406D1388, whose
// three argument words hold a record {DWORD type 0x1000; const char* name;
// DWORD thread id, 0xFFFFFFFF for the caller; DWORD flags}: it names the
// thread for the system's tools (its comm name: the first 15 bytes) and
// returns, as the handler that swallows it around the raise would. A record
// of another shape, or naming a thread this process does not have, names
// nothing. Every other exception is unhandled: as on Windows, the process
// ends, here with a message on standard error and SIGABRT.
void RaiseException(DWORD dwExceptionCode, DWORD dwExceptionFlags,
                    DWORD nNumberOfArguments, const ULONG_PTR* lpArguments);

#endif  // PELKO_PLATFORM_WIN32_ERRHANDLINGAPI_H_
