// Rune decoding over arbitrary bytes: the bounded decoder reads only what it
// is given and agrees with the unbounded one, every decoded character
// encodes back to its own bytes, and counting stays within the text.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "fuzz/fuzz_check.h"
#include "util/utf8/rune.h"
#include "util/utf8/rune_properties.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto* bytes = reinterpret_cast<const char*>(data);
  // DecodeRune reads NUL-terminated text.
  const std::string terminated(bytes, size);
  const auto length = static_cast<int32_t>(size);

  for (int32_t i = 0; i < length; ++i) {
    Rune bounded;
    const int bounded_used = DecodeRuneBounded(&bounded, bytes + i, length - i);
    PELKO_FUZZ_CHECK(bounded_used >= 0 && bounded_used <= length - i);
    PELKO_FUZZ_CHECK(bounded_used <= kMaxUTF8CharBytes);
    if (bounded_used == 0) continue;

    Rune rune;
    const int used = DecodeRune(&rune, terminated.c_str() + i);
    PELKO_FUZZ_CHECK(used == bounded_used && rune == bounded);

    Rune checked;
    int checked_used;
    if (DecodeRuneChecked(bytes + i, length - i, &checked, &checked_used)) {
      char encoded[kMaxUTF8CharBytes];
      const int encoded_length = EncodeRune(encoded, &checked);
      PELKO_FUZZ_CHECK(encoded_length == checked_used);
      PELKO_FUZZ_CHECK(RuneUTF8Length(checked) == encoded_length);
      PELKO_FUZZ_CHECK(std::memcmp(encoded, bytes + i, encoded_length) == 0);
      // Case mappings stay within the code points.
      for (Rune mapped :
           {ToUpperRune(checked), ToLowerRune(checked), ToTitleRune(checked)}) {
        PELKO_FUZZ_CHECK(mapped >= 0 && mapped <= kMaxRune);
      }
    }
  }

  const int count = UTF8CharCountN(bytes, length);
  PELKO_FUZZ_CHECK(count >= 0 && count <= length);
  PELKO_FUZZ_CHECK(UTF8CharCount(terminated.c_str()) <=
                   static_cast<int>(std::strlen(terminated.c_str())));
  if (length > 0) {
    Rune first;
    DecodeRune(&first, terminated.c_str());
    const char* found = UTF8FindRune(terminated.c_str(), first);
    PELKO_FUZZ_CHECK(found == nullptr || found >= terminated.c_str());
  }
  // A copy into a small buffer always ends inside it.
  char small[5];
  const char* nul = UTF8CopyBounded(small, small + sizeof(small),
                                    terminated.c_str());
  PELKO_FUZZ_CHECK(nul >= small && nul < small + sizeof(small) && *nul == '\0');
  return 0;
}
