// Reading serialized offset maps from arbitrary records: the reader stays
// inside the text, what it read serializes to a form that reads back the
// same, mapping stays within the lengths of the two sides, and a map
// composes with itself exactly when it keeps the length.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_check.h"
#include "util/utf8/internal/offsetmap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string serialized =
      "OffEdits1" + std::string(reinterpret_cast<const char*>(data), size);
  OffsetMap map(serialized);
  const std::string written = map.Serialize();
  OffsetMap again(written);
  PELKO_FUZZ_CHECK(again.Serialize() == written);
  PELKO_FUZZ_CHECK(again.DebugString() == map.DebugString());

  constexpr int32_t kFar = 1 << 30;
  const int32_t input_length = map.MapBack(kFar);
  const int32_t output_length = map.MapForward(kFar);
  for (int32_t offset : {0, 1, 2, 7, 64, 300}) {
    const int32_t back = map.MapBack(offset);
    const int32_t forward = map.MapForward(offset);
    PELKO_FUZZ_CHECK(back >= 0 && back <= input_length);
    PELKO_FUZZ_CHECK(forward >= 0 && forward <= output_length);
  }
  // A map composes with itself exactly when it keeps the length.
  OffsetMap composed;
  const bool composes = OffsetMap::ComposeOffsetMaps(again, map, &composed);
  if (input_length < kFar && output_length < kFar) {
    PELKO_FUZZ_CHECK(composes == (input_length == output_length));
  }
  return 0;
}
