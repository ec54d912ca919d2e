#ifndef PELKO_PLATFORM_WIN32_SYSTEM_MESSAGES_H_
#define PELKO_PLATFORM_WIN32_SYSTEM_MESSAGES_H_

#include <string_view>

#include "platform/win32/windef.h"

namespace pelko::win32 {

// The system's US English text for the Win32 error `code`, with its trailing
// "\r\n", as FormatMessage gives it; empty for a code the layer never sets.
// Texts hold only ASCII, and "%1"-style inserts where Windows has them.
std::string_view SystemMessageText(DWORD code);

}  // namespace pelko::win32

#endif  // PELKO_PLATFORM_WIN32_SYSTEM_MESSAGES_H_
