// Huffman length tables parsed from arbitrary bytes: a parsed table takes
// exactly its serialised size, serialises back to the bytes it came from,
// and gets canonical codes without failing.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "util/coding/huffcoding.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  size_t consumed = 0;
  const std::optional<HuffmanTable> table =
      ParseCodeLengths(data, size, &consumed);
  if (!table.has_value()) return 0;
  PELKO_FUZZ_CHECK(consumed == table->values.size() + 12 && consumed <= size);
  std::vector<uint8_t> again;
  SerializeCodeLengths(*table, &again);
  PELKO_FUZZ_CHECK(again.size() == consumed &&
                   std::memcmp(again.data(), data, consumed) == 0);
  HuffmanTable codes{{-1}};  // replaced whole
  AssignCanonicalCodes(*table, &codes);
  PELKO_FUZZ_CHECK(codes.values.size() == table->values.size());
  for (size_t i = 0; i < codes.values.size(); ++i) {
    PELKO_FUZZ_CHECK(static_cast<uint32_t>(codes.values[i]) >> 27 ==
                     static_cast<uint32_t>(table->values[i]));
  }
  return 0;
}
