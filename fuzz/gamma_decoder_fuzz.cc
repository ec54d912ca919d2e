// Gamma codes read from arbitrary bytes: every value read is positive, and
// coding the values again reproduces the bits they were read from.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "util/coding/bitcoding.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  BitDecoder decoder(data, size);
  std::vector<uint32_t> values;
  uint32_t value;
  while (decoder.GetGamma(&value)) {
    PELKO_FUZZ_CHECK(value >= 1);
    values.push_back(value);
  }

  BitEncoder encoder;
  for (uint32_t v : values) encoder.PutGamma(v);
  const uint64_t bits = encoder.BitsWritten();
  PELKO_FUZZ_CHECK(bits <= uint64_t{size} * 8);
  encoder.Flush();
  const auto* encoded =
      reinterpret_cast<const uint8_t*>(encoder.encoder().base());
  for (uint64_t i = 0; i < bits; ++i) {
    const int original = (data[i / 8] >> (i % 8)) & 1;
    const int again = (encoded[i / 8] >> (i % 8)) & 1;
    PELKO_FUZZ_CHECK(original == again);
  }
  return 0;
}
