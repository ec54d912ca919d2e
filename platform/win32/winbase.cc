/*
 * Serves FormatMessageW and FormatMessageA from the texts that SystemMessageText gives for each
 * code. Both go through MessageText, which checks the flags, buffer, language, code and inserts in
 * that order and sets the last error at the first failure. They then go through CopyMessage, which
 * writes the text and a zero in the caller's character type.
 */
#include "platform/win32/winbase.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "platform/win32/errhandlingapi.h"
#include "platform/win32/system_messages.h"
#include "platform/win32/winerror.h"

namespace {

// Any flag outside these, such as FORMAT_MESSAGE_ALLOCATE_BUFFER, makes the call fail with
// ERROR_INVALID_PARAMETER.
constexpr DWORD kFormatMessageServedFlags =
    FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;

bool IsEnglishOrDefault(DWORD language) {
  switch (language) {
    case 0x000:  // neutral: the user's language, then the system's
    case 0x400:  // the user's default
    case 0x800:  // the system's default
    case 0x409:  // English, United States
      return true;
    default:
      return false;
  }
}

// The text FormatMessage answers with, or nothing after setting the error.
std::optional<std::string_view> MessageText(DWORD flags, DWORD code,
                                            DWORD language,
                                            const void* buffer) {
  // The buffer is only null-checked here, before the language, so a null buffer fails with
  // ERROR_INVALID_PARAMETER whatever the language.
  if ((flags & FORMAT_MESSAGE_FROM_SYSTEM) == 0 ||
      (flags & ~kFormatMessageServedFlags) != 0 || buffer == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return std::nullopt;
  }
  if (!IsEnglishOrDefault(language)) {
    SetLastError(ERROR_RESOURCE_LANG_NOT_FOUND);
    return std::nullopt;
  }
  const std::string_view text = pelko::win32::SystemMessageText(code);
  // An empty text means the code has no message.
  if (text.empty()) {
    SetLastError(ERROR_MR_MID_NOT_FOUND);
    return std::nullopt;
  }
  // Any '%' counts as an insert; such a text is served only as it stands, with
  // FORMAT_MESSAGE_IGNORE_INSERTS.
  const bool has_inserts = text.find('%') != std::string_view::npos;
  if (has_inserts && (flags & FORMAT_MESSAGE_IGNORE_INSERTS) == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return std::nullopt;
  }
  return text;
}

// Copies the ASCII `text` and a zero into `buffer` of `size` characters.
template <typename Char>
DWORD CopyMessage(std::string_view text, Char* buffer, DWORD size) {
  // The zero needs a place too: a 10-character text needs an nSize of at least 11, and with 10
  // nothing is written.
  if (size <= text.size()) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  // Each ASCII byte widens to one char16_t for the W form and is copied as is for the A form.
  std::copy(text.begin(), text.end(), buffer);
  buffer[text.size()] = Char{};
  return static_cast<DWORD>(text.size());
}

}  // namespace

DWORD FormatMessageW(DWORD dwFlags, LPCVOID /*lpSource*/, DWORD dwMessageId,
                     DWORD dwLanguageId, LPWSTR lpBuffer, DWORD nSize,
                     va_list* /*Arguments*/) {
  const auto text = MessageText(dwFlags, dwMessageId, dwLanguageId, lpBuffer);
  // MessageText has already set the error when it returns nothing.
  return text ? CopyMessage(*text, lpBuffer, nSize) : 0;
}

DWORD FormatMessageA(DWORD dwFlags, LPCVOID /*lpSource*/, DWORD dwMessageId,
                     DWORD dwLanguageId, LPSTR lpBuffer, DWORD nSize,
                     va_list* /*Arguments*/) {
  const auto text = MessageText(dwFlags, dwMessageId, dwLanguageId, lpBuffer);
  return text ? CopyMessage(*text, lpBuffer, nSize) : 0;
}
