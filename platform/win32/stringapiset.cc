/*
 * Implements the two UTF-8 code-page conversions on one shared path. InputView turns the pointer
 * and count into a view, the arguments and flags are checked, the whole text is converted strictly
 * or leniently through the wide_text helpers, and Deliver applies the size-query and buffer rules.
 * Because conversion comes before any buffer check, a size query costs a full conversion, and a
 * strict failure is reported even then.
 */
#include "platform/win32/stringapiset.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "platform/win32/errhandlingapi.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/winerror.h"

namespace {

// The input as a view, -1 taking the terminating zero along; nothing for a
// count that names no input.
template <typename Char>
std::optional<std::basic_string_view<Char>> InputView(const Char* text,
                                                      int count) {
  // Zero and counts below -1 are refused like a null pointer.
  if (text == nullptr || count == 0 || count < -1) return std::nullopt;
  // With -1 the terminator is counted, so u"ab" gives a view of 3 units and the output ends in a
  // zero as well.
  const std::size_t length = count == -1
                                 ? std::char_traits<Char>::length(text) + 1
                                 : static_cast<std::size_t>(count);
  return std::basic_string_view<Char>(text, length);
}

// Hands `result` to a caller's buffer of `capacity` elements (0: size
// query), as both conversions answer.
template <typename Char>
int Deliver(const std::optional<std::basic_string<Char>>& result, Char* buffer,
            int capacity) {
  // This is checked before the size, so a size query on ill-formed strict input fails too.
  if (!result) {
    SetLastError(ERROR_NO_UNICODE_TRANSLATION);
    return 0;
  }
  // The count is returned as int, so a longer result cannot be reported.
  if (result->size() >
      static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const int size = static_cast<int>(result->size());
  // A size query: the buffer may be null and is not touched.
  if (capacity == 0) return size;
  if (buffer == nullptr || capacity < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (capacity < size) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  // Reached only after every check, which is why a failing call writes nothing.
  std::copy(result->begin(), result->end(), buffer);
  return size;
}

}  // namespace

int WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWCH lpWideCharStr,
                        int cchWideChar, LPSTR lpMultiByteStr, int cbMultiByte,
                        LPCCH lpDefaultChar, LPBOOL lpUsedDefaultChar) {
  const auto input = InputView(lpWideCharStr, cchWideChar);
  // Parameters are checked before flags, so a wrong code page together with bad flags reports
  // ERROR_INVALID_PARAMETER.
  if (CodePage != CP_UTF8 || !input || lpDefaultChar != nullptr ||
      lpUsedDefaultChar != nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if ((dwFlags & ~WC_ERR_INVALID_CHARS) != 0) {
    SetLastError(ERROR_INVALID_FLAGS);
    return 0;
  }
  // The lenient conversion always yields text; it is wrapped so that both branches feed Deliver
  // the same optional.
  const std::optional<std::string> result =
      dwFlags & WC_ERR_INVALID_CHARS
          ? pelko::win32::ExactUtf8FromWide(*input)
          : std::optional(pelko::win32::Utf8FromWide(*input));
  return Deliver(result, lpMultiByteStr, cbMultiByte);
}

int MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCCH lpMultiByteStr,
                        int cbMultiByte, LPWSTR lpWideCharStr,
                        int cchWideChar) {
  const auto input = InputView(lpMultiByteStr, cbMultiByte);
  if (CodePage != CP_UTF8 || !input) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if ((dwFlags & ~MB_ERR_INVALID_CHARS) != 0) {
    SetLastError(ERROR_INVALID_FLAGS);
    return 0;
  }
  const std::optional<std::u16string> result =
      dwFlags & MB_ERR_INVALID_CHARS
          ? pelko::win32::ExactWideFromUtf8(*input)
          : std::optional(pelko::win32::WideFromUtf8(*input));
  return Deliver(result, lpWideCharStr, cchWideChar);
}
