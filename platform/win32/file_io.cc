/*
 * ANSI entry points that take UTF-8 paths. Each converts the path to UTF-16 and calls its wide
 * form. A null or unconvertible path fails with ERROR_PATH_NOT_FOUND before the wide call is made.
 * GetTempPathA asks the wide form for its length, fetches the path, then re-encodes it to UTF-8 so
 * the caller's buffer is measured in bytes.
 */
#include "platform/win32/file_io.h"

#include <cstring>
#include <optional>
#include <string>

#include "platform/win32/errhandlingapi.h"
#include "platform/win32/handleapi.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/winerror.h"

namespace {

std::optional<std::u16string> WidePath(LPCSTR path) {
  // A null pointer is handled like text that cannot be converted, so callers report
  // ERROR_PATH_NOT_FOUND for it.
  if (path == nullptr) return std::nullopt;
  return pelko::win32::ExactWideFromUtf8(path);
}

}  // namespace

HANDLE CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                   LPSECURITY_ATTRIBUTES lpSecurityAttributes,
                   DWORD dwCreationDisposition, DWORD dwFlagsAndAttributes,
                   HANDLE hTemplateFile) {
  const std::optional<std::u16string> path = WidePath(lpFileName);
  if (!path) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  return CreateFileW(path->c_str(), dwDesiredAccess, dwShareMode,
                     lpSecurityAttributes, dwCreationDisposition,
                     dwFlagsAndAttributes, hTemplateFile);
}

DWORD GetFileAttributesA(LPCSTR lpFileName) {
  const std::optional<std::u16string> path = WidePath(lpFileName);
  if (!path) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_FILE_ATTRIBUTES;
  }
  return GetFileAttributesW(path->c_str());
}

DWORD GetTempPathA(DWORD nBufferLength, LPSTR lpBuffer) {
  // With a null buffer, GetTempPathW returns the size it needs with the NUL counted, which sizes
  // `wide` below.
  const DWORD needed = GetTempPathW(0, nullptr);
  if (needed == 0) return 0;
  std::u16string wide(needed, u'\0');
  const DWORD length = GetTempPathW(needed, wide.data());
  // A length that reaches `needed` means the path grew between the two calls; the function then
  // gives up and returns 0.
  if (length == 0 || length >= needed) return 0;
  wide.resize(length);
  const std::string path = pelko::win32::Utf8FromWide(wide);
  // The fit is checked on the UTF-8 byte count, which can differ from the UTF-16 unit count. For
  // example, "S:\" needs 4 bytes with its NUL.
  if (lpBuffer == nullptr || path.size() + 1 > nBufferLength) {
    return static_cast<DWORD>(path.size() + 1);
  }
  std::memcpy(lpBuffer, path.c_str(), path.size() + 1);
  return static_cast<DWORD>(path.size());
}
