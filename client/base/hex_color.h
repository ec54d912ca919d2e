#ifndef PELKO_CLIENT_BASE_HEX_COLOR_H_
#define PELKO_CLIENT_BASE_HEX_COLOR_H_

#include <cstdint>
#include <string>

namespace pelko {

// Reads a colour code such as "#1a2B3c": one optional "#", then a signed
// 64-bit hexadecimal number as absl::SimpleHexAtoi reads it (surrounding
// blanks, a sign and a "0x" allowed). The digit count and the colour range
// play no part ("#abc" is 0xabc, "-1" is -1). False for anything else; `value`
// is then meaningless.
bool ParseHexColor(const char* text, std::int64_t* value);

// "#" and six lower-case hexadecimal digits ("#00abcd"); empty for a value of
// 2^24 or more.
std::string FormatHexColor(std::uint64_t value);

}  // namespace pelko

#endif  // PELKO_CLIENT_BASE_HEX_COLOR_H_
