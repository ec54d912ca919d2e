// The varint parsers over arbitrary bytes: forward parses never read past
// their limit and agree with re-encoding; backward parses find varints that
// parse forward to where they started.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/fuzz_check.h"
#include "util/coding/varint.h"

namespace {

// Parses at p without reading at or past limit. Each successful parse is re-encoded and parsed
// again to check the round trip.
void CheckForward(const char* p, const char* limit) {
  uint64_t value;
  const char* end = ParseVarint64WithLimit(p, limit, &value);
  if (end != nullptr) {
    // A successful 64-bit parse uses between 1 and 10 bytes, all before limit.
    PELKO_FUZZ_CHECK(end > p && end <= limit && end - p <= 10);
    std::string encoded;
    AppendVarint64(&encoded, value);
    uint64_t again;
    PELKO_FUZZ_CHECK(
        ParseVarint64WithLimit(encoded.data(), encoded.data() + encoded.size(),
                               &again) == encoded.data() + encoded.size());
    PELKO_FUZZ_CHECK(again == value);
    // The unlimited parser agrees when the bytes suffice.
    if (static_cast<uint8_t>(*p) >= 0x80 && limit - p >= 10) {
      uint64_t slow;
      PELKO_FUZZ_CHECK(ParseVarint64Slow(p, &slow) == end && slow == value);
    }
  }

  uint32_t a, b;
  // The pair parsers round-trip through AppendTwoVarint32. The unlimited parse must end exactly at
  // the end of the encoding.
  if (ParseTwoVarint32WithLimit(p, limit, &a, &b) != nullptr) {
    std::string encoded;
    AppendTwoVarint32(&encoded, a, b);
    uint32_t a2, b2;
    PELKO_FUZZ_CHECK(ParseTwoVarint32(encoded.data(), &a2, &b2) ==
                     encoded.data() + encoded.size());
    PELKO_FUZZ_CHECK(a2 == a && b2 == b);
  }
  uint64_t c, d;
  if (ParseTwoVarint64WithLimit(p, limit, &c, &d) != nullptr) {
    std::string encoded;
    AppendTwoVarint64(&encoded, c, d);
    uint64_t c2, d2;
    PELKO_FUZZ_CHECK(ParseTwoVarint64(encoded.data(), &c2, &d2) ==
                     encoded.data() + encoded.size());
    PELKO_FUZZ_CHECK(c2 == c && d2 == d);
  }
}

// Parses backward from p toward base. A varint found there must parse forward to end exactly at p,
// with the same value.
void CheckBackward(const char* base, const char* p) {
  uint32_t value32;
  const char* first32 = ParseVarint32Backward(p, base, &value32);
  if (first32 != nullptr) {
    // A 32-bit varint takes at most 5 bytes, and it must lie wholly within [base, p).
    PELKO_FUZZ_CHECK(first32 >= base && first32 < p && p - first32 <= 5);
    PELKO_FUZZ_CHECK(SkipVarint32Backward(p, base) == first32);
    uint64_t forward;
    PELKO_FUZZ_CHECK(ParseVarint64WithLimit(first32, p, &forward) == p);
    PELKO_FUZZ_CHECK(forward == value32);
  }
  uint64_t value64;
  const char* first64 = ParseVarint64Backward(p, base, &value64);
  if (first64 != nullptr) {
    PELKO_FUZZ_CHECK(first64 >= base && first64 < p && p - first64 <= 10);
    uint64_t forward;
    PELKO_FUZZ_CHECK(ParseVarint64WithLimit(first64, p, &forward) == p);
    PELKO_FUZZ_CHECK(forward == value64);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto* begin = reinterpret_cast<const char*>(data);
  const char* end = begin + size;
  // Forward parsing starts only where at least one byte remains before end.
  for (const char* p = begin; p < end; ++p) CheckForward(p, end);
  // Including end lets a backward parse find a varint that ends at the last byte. When p equals
  // begin, there is nothing before p.
  for (const char* p = begin; p <= end; ++p) CheckBackward(begin, p);
  return 0;
}
