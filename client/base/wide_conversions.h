#ifndef PELKO_CLIENT_BASE_WIDE_CONVERSIONS_H_
#define PELKO_CLIENT_BASE_WIDE_CONVERSIONS_H_

// Strict conversions between the runtime's UTF-8 text and the platform's
// UTF-16 text, at the border to the wide-character system interfaces.

#include <string>
#include <string_view>

namespace pelko {

// UTF-16 to UTF-8. Ill-formed input (an unpaired surrogate) logs an ERROR
// line with a dump of the input and the system's error code, returns false
// and leaves `out` unchanged. Empty input empties `out`.
bool Narrow(std::u16string_view text, std::string* out);

// UTF-8 to UTF-16, with the same rules for ill-formed input (an invalid,
// overlong or truncated sequence).
bool Widen(std::string_view utf8, std::u16string* out);

}  // namespace pelko

#endif  // PELKO_CLIENT_BASE_WIDE_CONVERSIONS_H_
