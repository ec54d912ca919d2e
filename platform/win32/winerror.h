#ifndef PELKO_PLATFORM_WIN32_WINERROR_H_
#define PELKO_PLATFORM_WIN32_WINERROR_H_

// The Win32 error codes that the layer sets, with their Windows values.

#include "platform/win32/windef.h"

constexpr DWORD ERROR_SUCCESS = 0;
constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr DWORD ERROR_OUTOFMEMORY = 14;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_INVALID_ADDRESS = 487;
constexpr DWORD ERROR_NOACCESS = 998;

#endif  // PELKO_PLATFORM_WIN32_WINERROR_H_
