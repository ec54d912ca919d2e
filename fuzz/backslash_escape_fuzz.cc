// Backslash escaping of arbitrary bytes: unescaping gives back the text,
// and in the escaped text no member of the set is unescaped (when the
// text's own backslashes cannot pair with the added ones). The first byte
// chooses the set.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "strings/byteset.h"
#include "strings/escaping.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1,
                              size - 1);
  const char chosen = static_cast<char>(data[0]);
  ByteSet set(",;:");
  set.Add(static_cast<unsigned char>(chosen));

  std::string escaped;
  BackslashEscape(text, chosen, &escaped);
  std::string restored;
  BackslashUnescape(escaped, chosen, &restored);
  PELKO_FUZZ_CHECK(restored == text);
  const bool has_backslash = text.find('\\') != std::string_view::npos;
  if (chosen == '\\' || !has_backslash) {
    PELKO_FUZZ_CHECK(FindFirstUnescaped(escaped, chosen) ==
                     std::string_view::npos);
  }

  escaped.clear();
  restored.clear();
  BackslashEscape(text, set, &escaped);
  BackslashUnescape(escaped, set, &restored);
  PELKO_FUZZ_CHECK(restored == text);
  if (set.Contains('\\') || !has_backslash) {
    PELKO_FUZZ_CHECK(FindFirstUnescaped(escaped, set) ==
                     std::string_view::npos);
  }

  // Over the raw text any answer is a sought byte or a backslash.
  const std::size_t found = FindFirstUnescaped(text, set);
  PELKO_FUZZ_CHECK(found == std::string_view::npos ||
                   (found < text.size() &&
                    (set.Contains(text[found]) || text[found] == '\\')));
  return 0;
}
