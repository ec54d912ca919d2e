#ifndef PELKO_PLATFORM_WIN32_WINBASE_H_
#define PELKO_PLATFORM_WIN32_WINBASE_H_

// The system's message texts, and the file functions that move, copy and
// link files (paths and rules as in fileapi.h).

#include <cstdarg>

#include "platform/win32/synchapi.h"
#include "platform/win32/windef.h"

constexpr DWORD FORMAT_MESSAGE_ALLOCATE_BUFFER = 0x00000100;
constexpr DWORD FORMAT_MESSAGE_IGNORE_INSERTS = 0x00000200;
constexpr DWORD FORMAT_MESSAGE_FROM_STRING = 0x00000400;
constexpr DWORD FORMAT_MESSAGE_FROM_HMODULE = 0x00000800;
constexpr DWORD FORMAT_MESSAGE_FROM_SYSTEM = 0x00001000;
constexpr DWORD FORMAT_MESSAGE_ARGUMENT_ARRAY = 0x00002000;

// Writes the US English system text of the Win32 error `dwMessageId`, with
// its "\r\n" and a terminating zero, into `lpBuffer` of `nSize` characters,
// and returns its length without the zero; 0 on failure.
//
// Only FORMAT_MESSAGE_FROM_SYSTEM is served, with or without
// FORMAT_MESSAGE_IGNORE_INSERTS: `lpSource` and `Arguments` are ignored, and
// a text with inserts needs FORMAT_MESSAGE_IGNORE_INSERTS. Languages: 0,
// the user's or system's default, and 0x409 (English, United States).
// Errors: ERROR_MR_MID_NOT_FOUND for a code without a text,
// ERROR_RESOURCE_LANG_NOT_FOUND, ERROR_INSUFFICIENT_BUFFER,
// ERROR_INVALID_PARAMETER (other flags, a null buffer, a text with inserts
// to fill).
DWORD FormatMessageW(DWORD dwFlags, LPCVOID lpSource, DWORD dwMessageId,
                     DWORD dwLanguageId, LPWSTR lpBuffer, DWORD nSize,
                     va_list* Arguments);
DWORD FormatMessageA(DWORD dwFlags, LPCVOID lpSource, DWORD dwMessageId,
                     DWORD dwLanguageId, LPSTR lpBuffer, DWORD nSize,
                     va_list* Arguments);

constexpr DWORD MOVEFILE_REPLACE_EXISTING = 0x1;
constexpr DWORD MOVEFILE_COPY_ALLOWED = 0x2;
constexpr DWORD MOVEFILE_WRITE_THROUGH = 0x8;

// Renames a file or directory. An existing target is replaced only with
// MOVEFILE_REPLACE_EXISTING (else ERROR_ALREADY_EXISTS), and not when it is
// read-only (ERROR_ACCESS_DENIED). A handle open on the source or target
// without delete sharing fails it with ERROR_SHARING_VIOLATION. Another
// volume needs MOVEFILE_COPY_ALLOWED, which this layer does not serve:
// ERROR_NOT_SAME_DEVICE. MOVEFILE_WRITE_THROUGH flushes the directory.
BOOL MoveFileExW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName,
                 DWORD dwFlags);

// Copies a file's bytes, attributes and last write time. An existing target
// fails with ERROR_FILE_EXISTS when `bFailIfExists`, and with
// ERROR_ACCESS_DENIED when it is read-only or a directory.
BOOL CopyFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName,
               BOOL bFailIfExists);

// A second name for a file; ERROR_ALREADY_EXISTS when the name is taken.
BOOL CreateHardLinkW(LPCWSTR lpFileName, LPCWSTR lpExistingFileName,
                     LPSECURITY_ATTRIBUTES lpSecurityAttributes);

using BOOLEAN = BYTE;
constexpr DWORD SYMBOLIC_LINK_FLAG_DIRECTORY = 0x1;

// A link named `lpSymlinkFileName` to `lpTargetFileName`, an absolute
// Windows path or one relative to the link's directory.
// ERROR_ALREADY_EXISTS when the name is taken.
BOOLEAN CreateSymbolicLinkW(LPCWSTR lpSymlinkFileName, LPCWSTR lpTargetFileName,
                            DWORD dwFlags);

#endif  // PELKO_PLATFORM_WIN32_WINBASE_H_
