#ifndef PELKO_PLATFORM_WIN32_STRINGAPISET_H_
#define PELKO_PLATFORM_WIN32_STRINGAPISET_H_

// Conversions between UTF-16 and the UTF-8 code page, the one code page the
// layer knows.
//
// With WC_ERR_INVALID_CHARS (MB_ERR_INVALID_CHARS) ill-formed input fails
// with ERROR_NO_UNICODE_TRANSLATION; without it, it is replaced by U+FFFD.
// A count of -1 reads up to and including the terminating zero. A zero
// output size asks for the size the result needs. A call that fails writes
// nothing to the output buffer.

#include "platform/win32/windef.h"

constexpr UINT CP_UTF8 = 65001;

constexpr DWORD WC_ERR_INVALID_CHARS = 0x00000080;
constexpr DWORD MB_ERR_INVALID_CHARS = 0x00000008;

// UTF-16 to UTF-8. For CP_UTF8, `lpDefaultChar` and `lpUsedDefaultChar` must
// be null. Returns the number of bytes written (or needed), 0 on failure:
// ERROR_INVALID_PARAMETER (another code page, a zero or negative count other
// than -1, a null input or default character), ERROR_INVALID_FLAGS,
// ERROR_INSUFFICIENT_BUFFER, ERROR_NO_UNICODE_TRANSLATION.
int WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWCH lpWideCharStr,
                        int cchWideChar, LPSTR lpMultiByteStr, int cbMultiByte,
                        LPCCH lpDefaultChar, LPBOOL lpUsedDefaultChar);

// UTF-8 to UTF-16. Returns the number of units written (or needed), 0 on
// failure, with the errors of WideCharToMultiByte.
int MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCCH lpMultiByteStr,
                        int cbMultiByte, LPWSTR lpWideCharStr, int cchWideChar);

#endif  // PELKO_PLATFORM_WIN32_STRINGAPISET_H_
