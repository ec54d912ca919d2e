#ifndef PELKO_PLATFORM_WIN32_PROCESSTHREADSAPI_H_
#define PELKO_PLATFORM_WIN32_PROCESSTHREADSAPI_H_

#include "platform/win32/windef.h"

// The operating system's id of the calling thread: unique among the live
// threads of the machine, fixed for the thread's life.
DWORD GetCurrentThreadId();

// The operating system's id of this process.
DWORD GetCurrentProcessId();

// Thread-local storage: an index names one pointer-sized value that every
// thread has for itself, null until the thread sets it. There are
// TLS_INDEX_COUNT indexes, as on Windows.
constexpr DWORD TLS_OUT_OF_INDEXES = 0xFFFFFFFF;
constexpr DWORD TLS_INDEX_COUNT = 1088;

// A free index, or TLS_OUT_OF_INDEXES with ERROR_NO_MORE_ITEMS when all are
// taken. Every thread's value of a new index is null.
DWORD TlsAlloc();

// Frees an index; FALSE with ERROR_INVALID_PARAMETER for an index that is
// not allocated.
BOOL TlsFree(DWORD dwTlsIndex);

// The calling thread's value, with ERROR_SUCCESS as the last error; null
// with ERROR_INVALID_PARAMETER for an index that is not allocated.
LPVOID TlsGetValue(DWORD dwTlsIndex);

// Sets the calling thread's value; FALSE with ERROR_INVALID_PARAMETER for an
// index that is not allocated.
BOOL TlsSetValue(DWORD dwTlsIndex, LPVOID lpTlsValue);

#endif  // PELKO_PLATFORM_WIN32_PROCESSTHREADSAPI_H_
