#ifndef PELKO_PLATFORM_WIN32_WINBASE_H_
#define PELKO_PLATFORM_WIN32_WINBASE_H_

// The system's message texts.

#include <cstdarg>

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

#endif  // PELKO_PLATFORM_WIN32_WINBASE_H_
