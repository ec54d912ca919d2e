#ifndef PELKO_PLATFORM_WIN32_FILE_IO_H_
#define PELKO_PLATFORM_WIN32_FILE_IO_H_

// The ANSI forms of the file functions, for callers that hold UTF-8 paths
// (the base library's dump files). Each converts the path and calls its wide
// form in fileapi.h, so handles, share modes and attributes are the same.

#include "platform/win32/fileapi.h"
#include "platform/win32/windef.h"

// CreateFileW on the UTF-8 path `lpFileName`; ERROR_PATH_NOT_FOUND for a
// path that is not UTF-8.
HANDLE CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                   LPSECURITY_ATTRIBUTES lpSecurityAttributes,
                   DWORD dwCreationDisposition, DWORD dwFlagsAndAttributes,
                   HANDLE hTemplateFile);

// GetFileAttributesW on the UTF-8 path `lpFileName`.
DWORD GetFileAttributesA(LPCSTR lpFileName);

// GetTempPathW in UTF-8: the length written without the NUL, or the size
// needed, NUL included, when it does not fit in `nBufferLength` bytes.
DWORD GetTempPathA(DWORD nBufferLength, LPSTR lpBuffer);

#endif  // PELKO_PLATFORM_WIN32_FILE_IO_H_
