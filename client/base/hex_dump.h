#ifndef PELKO_CLIENT_BASE_HEX_DUMP_H_
#define PELKO_CLIENT_BASE_HEX_DUMP_H_

#include <cstddef>
#include <limits>
#include <string>

namespace pelko {

// Passed as a count: every element up to the first zero one.
inline constexpr std::size_t kUpToZero =
    std::numeric_limits<std::size_t>::max();

// The first 4096 of `count` elements in lower-case hexadecimal, e.g.
// "[0xc3 0x28]" (bytes as 0 to 0xff, units as 0 to 0xffff). A longer input
// ends with "; <hex count left out> more elements not shown.".
std::string HexDump(const char* bytes, std::size_t count);
std::string HexDump(const char16_t* units, std::size_t count);

}  // namespace pelko

#endif  // PELKO_CLIENT_BASE_HEX_DUMP_H_
