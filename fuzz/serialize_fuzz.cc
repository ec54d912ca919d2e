// Order-preserving keys read from arbitrary bytes: integer keys decode and
// encode back to themselves, floating keys to a value whose key orders the
// same way. Keys of the wrong width are fatal by design and not fed.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "strings/serialize.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (size >= 4) {
    const std::string_view key = bytes.substr(0, 4);
    PELKO_FUZZ_CHECK(EncodeInt32Key(DecodeInt32Key(key)) == key);
    PELKO_FUZZ_CHECK(EncodeInt32KeyDescending(DecodeInt32KeyDescending(key)) ==
                     key);
    const float f = DecodeFloatKey(key);
    if (!std::isnan(f) && f != 0) PELKO_FUZZ_CHECK(EncodeFloatKey(f) == key);
  }
  if (size >= 8) {
    const std::string_view key = bytes.substr(0, 8);
    PELKO_FUZZ_CHECK(EncodeInt64Key(DecodeInt64Key(key)) == key);
    PELKO_FUZZ_CHECK(EncodeInt64KeyDescending(DecodeInt64KeyDescending(key)) ==
                     key);
    const double d = DecodeDoubleKey(key);
    if (!std::isnan(d) && d != 0) PELKO_FUZZ_CHECK(EncodeDoubleKey(d) == key);
  }
  if (size >= 16) {
    const double a = DecodeDoubleKey(bytes.substr(0, 8));
    const double b = DecodeDoubleKey(bytes.substr(8, 8));
    if (!std::isnan(a) && !std::isnan(b) && a < b) {
      PELKO_FUZZ_CHECK(EncodeDoubleKey(a) < EncodeDoubleKey(b));
    }
  }
  return 0;
}
