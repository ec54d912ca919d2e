// C-style unescaping of a Cord cut into chunks: whatever the cuts, it
// succeeds exactly when unescaping the flat text does, with the same bytes,
// and the string form agrees with the Cord form.
//
// Input: one byte that seeds the chunk sizes, then the text.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "absl/strings/cord.h"
#include "absl/strings/cord_test_helpers.h"
#include "absl/strings/escaping.h"
#include "fuzz/fuzz_check.h"
#include "strings/cord_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::uint32_t seed = data[0];
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);

  // Chunks of 1 to 8 bytes, so that escapes are cut at every place.
  std::vector<std::string> pieces;
  for (std::size_t at = 0; at < text.size();) {
    seed = seed * 1103515245u + 12345u;
    const std::size_t length = 1 + (seed >> 16) % 8;
    pieces.push_back(text.substr(at, length));
    at += length;
  }
  const absl::Cord cord = absl::MakeFragmentedCord(pieces);

  std::string flat_decoded;
  const bool flat_ok = absl::CUnescape(text, &flat_decoded);
  absl::Cord decoded;
  const bool ok = CUnescapeCord(cord, &decoded);
  std::string decoded_string;
  const bool string_ok = CUnescapeCordToString(cord, &decoded_string);

  PELKO_FUZZ_CHECK(ok == flat_ok);
  PELKO_FUZZ_CHECK(string_ok == ok);
  PELKO_FUZZ_CHECK(decoded == decoded_string);
  if (ok) PELKO_FUZZ_CHECK(decoded == flat_decoded);
  return 0;
}
