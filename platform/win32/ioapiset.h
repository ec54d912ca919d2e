#ifndef PELKO_PLATFORM_WIN32_IOAPISET_H_
#define PELKO_PLATFORM_WIN32_IOAPISET_H_

#include "platform/win32/fileapi.h"
#include "platform/win32/windef.h"

// Marks the file sparse (FILE_ATTRIBUTE_SPARSE_FILE in its attribute record).
constexpr DWORD FSCTL_SET_SPARSE = 0x000900C4;

// Device controls on a file handle. Only FSCTL_SET_SPARSE is served: it
// needs a handle with write access (ERROR_ACCESS_DENIED) and takes no
// buffers; other codes, and files that are not regular (devices), fail with
// ERROR_INVALID_FUNCTION. No overlapped I/O.
BOOL DeviceIoControl(HANDLE hDevice, DWORD dwIoControlCode, LPVOID lpInBuffer,
                     DWORD nInBufferSize, LPVOID lpOutBuffer,
                     DWORD nOutBufferSize, LPDWORD lpBytesReturned,
                     LPOVERLAPPED lpOverlapped);

#endif  // PELKO_PLATFORM_WIN32_IOAPISET_H_
