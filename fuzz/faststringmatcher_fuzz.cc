// The substring matcher and the memory searches over arbitrary bytes: all
// agree with a plain search. The first byte gives the pattern's length.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "strings/faststringmatcher.h"
#include "strings/memutil.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // At least two bytes are needed: one for the length and one for the input, so the pattern is
  // never empty.
  if (size < 2) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data) + 1,
                               size - 1);
  // The length runs from 1 to 32, capped at the input size; for example data[0] = 40 gives 1 + 40
  // % 32 = 9. If the input is shorter, the pattern takes all of it and the text is empty.
  const std::size_t pattern_length =
      std::min<std::size_t>(1 + data[0] % 32, input.size());
  const std::string_view pattern = input.substr(0, pattern_length);
  const std::string_view text = input.substr(pattern_length);

  std::vector<const char*> expected;
  // Every start position is tried, so overlapping matches count: "aa" in "aaa" gives two pointers
  // into `text`.
  for (std::size_t i = 0; i + pattern.size() <= text.size(); ++i) {
    if (text.substr(i, pattern.size()) == pattern)
      expected.push_back(text.data() + i);
  }
  std::string_view rest = text;
  PELKO_FUZZ_CHECK(FastStringMatcher(pattern).FindAll(&rest) == expected);

  // The first exact match, or null; both memory searches must return this pointer.
  const char* first = expected.empty() ? nullptr : expected.front();
  PELKO_FUZZ_CHECK(MemSearch(text.data(), text.size(), pattern.data(),
                             pattern.size()) == first);
  PELKO_FUZZ_CHECK(MemMatch(text.data(), text.size(), pattern.data(),
                            pattern.size()) == first);
  const char* case_found =
      MemCaseSearch(text.data(), text.size(), pattern.data(), pattern.size());
  // The case-insensitive search is only required to land on a place that matches ignoring case,
  // and, when an exact match exists, no later than it.
  PELKO_FUZZ_CHECK(case_found == nullptr ||
                   MemCaseCompare(case_found, pattern.data(), pattern.size()) ==
                       0);
  if (first != nullptr)
    PELKO_FUZZ_CHECK(case_found != nullptr && case_found <= first);
  return 0;
}
