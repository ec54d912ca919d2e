#ifndef PELKO_PLATFORM_WIN32_SYNCHAPI_H_
#define PELKO_PLATFORM_WIN32_SYNCHAPI_H_

// Events and waits, emulated in process. Handles live in the kernel-object
// table (kernel_objects.h) and are closed with CloseHandle.

#include "platform/win32/windef.h"

struct SECURITY_ATTRIBUTES {
  DWORD nLength;
  LPVOID lpSecurityDescriptor;
  BOOL bInheritHandle;
};
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;

// The most handles one wait accepts.
constexpr DWORD MAXIMUM_WAIT_OBJECTS = 64;

// Wait results and timeouts.
constexpr DWORD INFINITE = 0xFFFFFFFF;
constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_ABANDONED_0 = 0x80;
constexpr DWORD WAIT_TIMEOUT = 258;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;

// Creates an event, or opens the existing one of the same name. A manual-
// reset event stays signalled until ResetEvent; an auto-reset one satisfies
// one wait and resets. A named event is shared by every CreateEventW of its
// name while a handle to it is open: the second and later calls return a
// new handle to it, ignore the initial state and set ERROR_ALREADY_EXISTS
// (the first sets ERROR_SUCCESS). Null with ERROR_FILENAME_EXCED_RANGE for a
// name longer than MAX_PATH. Security attributes are accepted and ignored.
HANDLE CreateEventW(LPSECURITY_ATTRIBUTES lpEventAttributes, BOOL bManualReset,
                    BOOL bInitialState, LPCWSTR lpName);

// Signal and unsignal an event; FALSE with ERROR_INVALID_HANDLE when
// `hEvent` is not an event.
BOOL SetEvent(HANDLE hEvent);
BOOL ResetEvent(HANDLE hEvent);

// Waits until one of the handles is signalled (bWaitAll FALSE) and returns
// WAIT_OBJECT_0 plus the lowest signalled index, or WAIT_TIMEOUT after
// `dwMilliseconds` (INFINITE: never). An auto-reset event that satisfies
// the wait is reset. WAIT_FAILED with ERROR_INVALID_PARAMETER for no handles
// or more than MAXIMUM_WAIT_OBJECTS, with ERROR_INVALID_HANDLE for a handle
// that cannot be waited on, and with ERROR_NOT_SUPPORTED for bWaitAll TRUE,
// which nothing here needs.
DWORD WaitForMultipleObjects(DWORD nCount, const HANDLE* lpHandles,
                             BOOL bWaitAll, DWORD dwMilliseconds);

#endif  // PELKO_PLATFORM_WIN32_SYNCHAPI_H_
