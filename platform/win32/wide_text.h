#ifndef PELKO_PLATFORM_WIN32_WIDE_TEXT_H_
#define PELKO_PLATFORM_WIN32_WIDE_TEXT_H_

// Conversions between the layer's wide text (UTF-16) and Linux's (UTF-8).

#include <optional>
#include <string>
#include <string_view>

namespace pelko::win32 {

// UTF-8 from UTF-16; an unpaired surrogate becomes U+FFFD.
std::string Utf8FromWide(std::u16string_view text);

// UTF-16 from UTF-8; each byte of a malformed sequence becomes U+FFFD.
std::u16string WideFromUtf8(std::string_view text);

// The same conversions without replacement: nothing for ill-formed input (an
// unpaired surrogate; a malformed, truncated, overlong or surrogate UTF-8
// sequence, or one beyond U+10FFFF).
std::optional<std::string> ExactUtf8FromWide(std::u16string_view text);
std::optional<std::u16string> ExactWideFromUtf8(std::string_view text);

}  // namespace pelko::win32

#endif  // PELKO_PLATFORM_WIN32_WIDE_TEXT_H_
