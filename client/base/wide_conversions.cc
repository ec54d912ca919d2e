/*
 * Converts between UTF-8 and UTF-16 with the system's code-page calls, refusing ill-formed input.
 * Each direction calls the system twice: once with no buffer to learn the converted size, then
 * again to fill an output resized to that size.
 */
#include "client/base/wide_conversions.h"

#include <limits>

#include "client/base/hex_dump.h"
#include "client/base/logging.h"
#include "platform/win32/errhandlingapi.h"
#include "platform/win32/stringapiset.h"
#include "platform/win32/winerror.h"

namespace pelko {
namespace {

// The system calls take one signed 32-bit length; longer input is refused
// rather than cut.
bool FitsSystemLength(std::size_t size) {
  // Anything up to the int maximum fits the system's length parameter; setting the last error lets
  // the caller log this refusal like any other conversion failure.
  if (size <= static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    return true;
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return false;
}

}  // namespace

bool Narrow(std::u16string_view text, std::string* out) {
  // The sizing call returns 0 on failure, so empty input, whose result is also 0 long, is settled
  // here first.
  if (text.empty()) {
    out->clear();
    return true;
  }
  const int size =
      FitsSystemLength(text.size())
          ? WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(),
                                static_cast<int>(text.size()), nullptr, 0,
                                nullptr, nullptr)
          : 0;
  if (size == 0) {
    // Read at once so the logged code is the one the conversion left.
    const DWORD error = GetLastError();
    PELKO_LOG(ERROR) << "Failed to narrow: "
                     << HexDump(text.data(), text.size())
                     << " (error: " << error << ")";
    return false;
  }
  // Resized only after sizing succeeds, so ill-formed input leaves out untouched.
  out->resize(static_cast<std::size_t>(size));
  return WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(),
                             static_cast<int>(text.size()), out->data(), size,
                             nullptr, nullptr) != 0;
}

bool Widen(std::string_view utf8, std::u16string* out) {
  if (utf8.empty()) {
    out->clear();
    return true;
  }
  const int size =
      FitsSystemLength(utf8.size())
          ? MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(),
                                static_cast<int>(utf8.size()), nullptr, 0)
          : 0;
  if (size == 0) {
    const DWORD error = GetLastError();
    PELKO_LOG(ERROR) << "Failed to widen: " << HexDump(utf8.data(), utf8.size())
                     << " (error: " << error << ")";
    return false;
  }
  out->resize(static_cast<std::size_t>(size));
  return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(),
                             static_cast<int>(utf8.size()), out->data(),
                             size) != 0;
}

}  // namespace pelko
