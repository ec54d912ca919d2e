// The searches and strippers over arbitrary bytes, against plain loops that
// do the same work the slow way.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "absl/strings/ascii.h"
#include "fuzz/fuzz_check.h"
#include "strings/strip.h"
#include "strings/util.h"

namespace {

// The first case-insensitive occurrence, one position at a time.
const char* NaiveFindIgnoreCase(const std::string& haystack,
                                const std::string& needle) {
  // Writing the bound as i + needle.size() <= haystack.size() avoids unsigned wraparound. An empty
  // needle matches at position 0, even in an empty haystack, because the inner loop never runs and
  // match stays true.
  for (std::size_t i = 0; i + needle.size() <= haystack.size(); ++i) {
    bool match = true;
    for (std::size_t j = 0; j < needle.size() && match; ++j) {
      match =
          absl::ascii_tolower(static_cast<unsigned char>(haystack[i + j])) ==
          absl::ascii_tolower(static_cast<unsigned char>(needle[j]));
    }
    // Returns a pointer into haystack's own buffer, so it can be compared with a search that was
    // given haystack.c_str().
    if (match) return haystack.c_str() + i;
  }
  return nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  // "needle\nhaystack", each ending at its first NUL.
  const std::size_t split = std::min(input.find('\n'), input.size());
  const std::string needle(input.substr(0, std::min(split, input.find('\0'))));
  // Taking min(split + 1, size) keeps substr in range when there is no newline. For example, "ab"
  // gives split 2, needle "ab" and an empty rest.
  const std::string_view rest = input.substr(std::min(split + 1, input.size()));
  // The C-string searches stop at the first NUL, so the haystack stops there too. Rest keeps its
  // NULs for the calls that take a length.
  const std::string haystack(rest.substr(0, rest.find('\0')));

  PELKO_FUZZ_CHECK(FindSubstringIgnoreCase(haystack.c_str(), needle.c_str()) ==
                   NaiveFindIgnoreCase(haystack, needle));
  const char* bounded =
      FindSubstringBounded(haystack.c_str(), needle.c_str(), haystack.size());
  const std::size_t at = haystack.find(needle);
  // The bounded search, given the whole haystack length, must agree with std::string::find,
  // including nullptr when there is no match.
  PELKO_FUZZ_CHECK(bounded ==
                   (at == std::string::npos ? nullptr : haystack.c_str() + at));
  // These results are not checked; the calls only run over the input.
  FindSubstringIgnoreCaseBounded(haystack.c_str(), needle.c_str(), size);
  FindCharWithAffixesIgnoreCase(rest.data(), needle.c_str(), ':', "x",
                                rest.size());
  FindAlnumSubstringIgnoreCase(haystack.c_str(), needle.c_str());
  FindInDelimitedList(haystack.c_str(), needle.c_str(), ',');
  // CountSubstrings is not called with an empty needle. Otherwise, a count of zero must match find
  // reporting no occurrence.
  if (!needle.empty()) {
    const std::size_t count = CountSubstrings(haystack, needle);
    PELKO_FUZZ_CHECK((count == 0) == (at == std::string::npos));
  }

  std::size_t consumed = 0;
  ParseInt32Prefix(rest, &consumed, 0);
  // Rest may hold a NUL, while haystack is rest cut at its first NUL, so the parsed prefix must
  // not reach past that NUL.
  PELKO_FUZZ_CHECK(consumed <= haystack.size());
  ParseInt64Prefix(rest, &consumed, 16);

  std::string text(rest);
  StripBracketedText('(', ')', &text);
  StripMarkupTags(&text);
  CollapseSetRuns(&text, " \t");
  // After collapsing runs of spaces and tabs, the text must not begin or end with a space.
  PELKO_FUZZ_CHECK(text.empty() || (text.front() != ' ' && text.back() != ' '));
  std::string runs(rest);
  const std::size_t removed = CollapseRuns(&runs, 'a', needle.size());
  // CollapseRuns returns how many bytes it removed, so the bytes kept plus the bytes removed must
  // equal the original size.
  PELKO_FUZZ_CHECK(runs.size() + removed == rest.size());
  return 0;
}
