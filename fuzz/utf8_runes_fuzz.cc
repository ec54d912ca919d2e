// Rune decoding over arbitrary bytes: the bounded decoder reads only what it
// is given and agrees with the unbounded one, every decoded character
// encodes back to its own bytes, counting stays within the text, and the
// string search finds the first character that starts its pattern.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "fuzz/fuzz_check.h"
#include "util/utf8/rune.h"
#include "util/utf8/rune_properties.h"

namespace {

// The first character of `text` (characters as DecodeRune steps them) whose
// rune is the pattern's first and at which the pattern's bytes stand.
const char* FirstCharacterStarting(const char* text,
                                   const std::string& pattern) {
  if (pattern.empty()) return text;
  Rune first;
  DecodeRune(&first, pattern.c_str());
  for (const char* p = text; *p != '\0';) {
    Rune rune;
    const int used = DecodeRune(&rune, p);
    if (rune == first &&
        std::strncmp(p, pattern.c_str(), pattern.size()) == 0) {
      return p;
    }
    p += used;
  }
  return nullptr;
}

}  // namespace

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
  // The first byte sets the pattern's length, the next bytes are the
  // pattern, the rest is the text. The search finds the first character of
  // the text that starts the pattern, and reads nothing past the text's NUL.
  if (size > 0) {
    const std::string rest = terminated.substr(1);
    const size_t split = std::min<size_t>(data[0] % 8, rest.size());
    const std::string pattern = rest.substr(0, split).c_str();
    const std::string text_bytes = rest.substr(split);
    const auto text = std::make_unique<char[]>(text_bytes.size() + 1);
    std::memcpy(text.get(), text_bytes.c_str(), text_bytes.size() + 1);
    PELKO_FUZZ_CHECK(UTF8FindString(text.get(), pattern.c_str()) ==
                     FirstCharacterStarting(text.get(), pattern));
  }
  // A copy into a small buffer always ends inside it.
  char small[5];
  const char* nul =
      UTF8CopyBounded(small, small + sizeof(small), terminated.c_str());
  PELKO_FUZZ_CHECK(nul >= small && nul < small + sizeof(small) && *nul == '\0');
  return 0;
}
