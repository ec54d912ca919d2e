/*
 * Declares the Win32 scalar, pointer and string type names over fixed-width standard types, so
 * that structures keep their Windows sizes, plus TRUE, FALSE and MAX_PATH. WCHAR is char16_t, two
 * bytes as on Windows, and the pointer-sized names follow std::uintptr_t and std::intptr_t.
 */
#ifndef PELKO_PLATFORM_WIN32_WINDEF_H_
#define PELKO_PLATFORM_WIN32_WINDEF_H_

// The basic Win32 types, with their Windows sizes.

#include <cstddef>
#include <cstdint>

using BOOL = int;
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using UINT = unsigned int;
using DWORD = std::uint32_t;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using LONGLONG = std::int64_t;
using ULONGLONG = std::uint64_t;
using DWORD_PTR = std::uintptr_t;
using ULONG_PTR = std::uintptr_t;
using UINT_PTR = std::uintptr_t;
using LONG_PTR = std::intptr_t;
using SIZE_T = std::size_t;
using WCHAR = char16_t;
using CHAR = char;
using HANDLE = void*;
using LPVOID = void*;
using LPCVOID = const void*;
using LPBOOL = BOOL*;
using LPSTR = CHAR*;
using LPCSTR = const CHAR*;
using LPCCH = const CHAR*;
using LPWSTR = WCHAR*;
using LPCWSTR = const WCHAR*;
using LPCWCH = const WCHAR*;
using HRESULT = LONG;

constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;

// The longest path, and the longest kernel-object name, in characters.
constexpr DWORD MAX_PATH = 260;

#endif  // PELKO_PLATFORM_WIN32_WINDEF_H_
