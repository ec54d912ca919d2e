// The number parsers over arbitrary text: what they accept formats back to
// the same value, and the float text reads back as the same float.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "base/stringprintf.h"
#include "fuzz/fuzz_check.h"
#include "strings/natural_order.h"
#include "strings/numbers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int base = data[0] % 38;  // 0 to 37, invalid ones included
  const std::string_view text(reinterpret_cast<const char*>(data) + 1,
                              size - 1);
  // The C-string parsers get the text cut at its first NUL, where they would stop reading anyway.
  const std::string c_text(text.substr(0, text.find('\0')));

  std::uint64_t value = 0;
  // The decimal round trip is checked only when the text has no plus sign or whitespace. Then the
  // accepted text, stripped of its leading zeros, must be exactly the decimal form of its value:
  // "0042" gives 42 and "42".
  if (ParseUint64Base(text, &value, 10) &&
      text.find_first_of("+ \t\n\v\f\r") == std::string_view::npos) {
    std::string digits(text);
    StripLeadingZeros(&digits);
    PELKO_FUZZ_CHECK(std::to_string(value) == digits);
  }
  // The fuzzed base, valid or not, is only checked for not crashing, and its result may be left in
  // `value` for the base-36 check at the end.
  ParseUint64Base(text, &value, base);

  absl::uint128 wide;
  if (ParseHex128(text, &wide)) {
    absl::uint128 again;
    PELKO_FUZZ_CHECK(ParseHex128(Uint128ToHexString(wide), &again) &&
                     again == wide);
  }
  std::uint64_t hex;
  // An exact 64-bit hex parse may accept only texts made wholly of hex digits.
  if (ParseHex64Exact(text, &hex)) PELKO_FUZZ_CHECK(IsHexDigits(text));

  ParseBoolOrDefault(text, true);
  ParseInt32OrDefault(text, 0);
  ParseUint32OrDefault(text, 0);
  ParseDecimalInt64OrDefault(text, 0);
  ParseHexUint64OrDefault(text, 0);
  ParseDoubleOrDefault(c_text.c_str(), 0);
  // Bases 1 and 37 become 10; 0 and 2 to 36 are passed as they are.
  StrToUint32(c_text.c_str(), nullptr, base == 1 || base > 36 ? 10 : base);
  PELKO_FUZZ_CHECK(NaturalOrderCompare(text, text, true) == 0);

  // Only the sizes the parser accepts: any other suffix is fatal by design.
  char* end;
  std::strtoull(c_text.c_str(), &end, 10);
  // Only the first byte after the leading decimal number is looked at: "12k" or "12" is fed, "12x"
  // is not.
  if (*end == '\0' || std::strchr("kKmMgGtT", *end) != nullptr) {
    ParseSizeWithMnemonic(c_text.c_str());
  }

  if (size >= 5) {
    float f;
    // The four bytes after the base byte, taken as a float; `size >= 5` guarantees they exist.
    std::memcpy(&f, data + 1, sizeof(f));
    const std::string f_text = SimpleFtoa(f);
    const float back = std::strtof(f_text.c_str(), nullptr);
    // A NaN never equals itself, so for NaN only NaN-ness must survive the text.
    PELKO_FUZZ_CHECK(std::isnan(f) ? std::isnan(back) : back == f);
  }
  if (size >= 9) {
    double d;
    std::memcpy(&d, data + 1, sizeof(d));
    const std::string d_text = SimpleDtoa(d);
    const double back = std::strtod(d_text.c_str(), nullptr);
    PELKO_FUZZ_CHECK(std::isnan(d) ? std::isnan(back) : back == d);
  }
  char base36[16];
  // Whatever `value` holds last must fit in 16 bytes of base 36 with a positive result.
  PELKO_FUZZ_CHECK(Uint64ToBase36(value, sizeof(base36), base36) > 0);
  return 0;
}
