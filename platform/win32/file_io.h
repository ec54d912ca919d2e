#ifndef PELKO_PLATFORM_WIN32_FILE_IO_H_
#define PELKO_PLATFORM_WIN32_FILE_IO_H_

// Plain file handles of the Win32 file API: create or open a file, write
// to it, cut it, and the temporary directory. The handles live in the
// kernel-object table; CloseHandle closes them. Sharing modes are accepted
// and not enforced.

#include "platform/win32/windef.h"

using LPDWORD = DWORD*;
struct OVERLAPPED;
using LPOVERLAPPED = OVERLAPPED*;
struct SECURITY_ATTRIBUTES;
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;

constexpr DWORD GENERIC_READ = 0x80000000;
constexpr DWORD GENERIC_WRITE = 0x40000000;

constexpr DWORD CREATE_NEW = 1;
constexpr DWORD CREATE_ALWAYS = 2;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD OPEN_ALWAYS = 4;
constexpr DWORD TRUNCATE_EXISTING = 5;

constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x00000010;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x00000080;
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;

// Opens the file at the Windows path `lpFileName` for the GENERIC_READ and
// GENERIC_WRITE access asked, as `dwCreationDisposition` says; the position
// starts at 0. CREATE_ALWAYS and OPEN_ALWAYS on an existing file succeed with
// ERROR_ALREADY_EXISTS as the last error. INVALID_HANDLE_VALUE on failure:
// ERROR_FILE_EXISTS (CREATE_NEW on an existing file), ERROR_FILE_NOT_FOUND,
// ERROR_PATH_NOT_FOUND (a missing directory or unmapped drive),
// ERROR_ACCESS_DENIED, ERROR_INVALID_PARAMETER (a bad disposition, overlapped
// or template use).
HANDLE CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess,
                   DWORD dwShareMode,
                   LPSECURITY_ATTRIBUTES lpSecurityAttributes,
                   DWORD dwCreationDisposition, DWORD dwFlagsAndAttributes,
                   HANDLE hTemplateFile);

// Writes `nNumberOfBytesToWrite` bytes at the file's position and advances
// it; `*lpNumberOfBytesWritten` is the count written. Synchronous only (a
// non-null `lpOverlapped` is ERROR_INVALID_PARAMETER). ERROR_INVALID_HANDLE
// for a handle that is not an open file, ERROR_ACCESS_DENIED without write
// access, other failures as the Win32 code of their errno.
BOOL WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite,
               LPDWORD lpNumberOfBytesWritten, LPOVERLAPPED lpOverlapped);

// Makes the file's position its end, cutting or extending it.
BOOL SetEndOfFile(HANDLE hFile);

// FILE_ATTRIBUTE_DIRECTORY or FILE_ATTRIBUTE_NORMAL for what is at the
// Windows path `lpFileName`; INVALID_FILE_ATTRIBUTES when nothing is, with
// ERROR_FILE_NOT_FOUND or ERROR_PATH_NOT_FOUND.
DWORD GetFileAttributesA(LPCSTR lpFileName);

// Writes the temporary directory ($TMPDIR, else /tmp, as a Windows path with
// a final backslash) into `lpBuffer` and returns its length without the NUL;
// the size it needs, NUL included, when it does not fit. 0 with
// ERROR_PATH_NOT_FOUND when no drive holds it.
DWORD GetTempPathA(DWORD nBufferLength, LPSTR lpBuffer);

#endif  // PELKO_PLATFORM_WIN32_FILE_IO_H_
