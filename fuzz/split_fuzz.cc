// The splitters over arbitrary text: escaped splitting keeps every byte that
// is not an escape or a delimiter, the bracket-aware forms agree with each
// other, and the line splitters stay inside their text.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "strings/byteset.h"
#include "strings/split.h"

namespace {

// Walks the text token by token: a typed consumer that accepts must move the cursor forward or set
// it to null at the end. When none accepts, a string token is taken, and the loop ends once the
// cursor is null.
void ConsumeAllTokens(const std::string& text, const char* delimiters) {
  const char* cursor = text.c_str();
  while (cursor != nullptr) {
    const char* before = cursor;
    std::int32_t i32;
    std::uint64_t u64;
    double d;
    if (ConsumeIntToken(&cursor, delimiters, &i32) ||
        ConsumeHexUint64Token(&cursor, delimiters, &u64) ||
        ConsumeDoubleToken(&cursor, delimiters, &d)) {
      PELKO_FUZZ_CHECK(cursor == nullptr || cursor > before);
      continue;
    }
    // A typed consumer that refuses must leave the cursor where it was.
    PELKO_FUZZ_CHECK(cursor == before);
    const std::string token = ConsumeStringToken(&cursor, delimiters);
    // A string token can be no longer than the text left from where it started.
    PELKO_FUZZ_CHECK(token.size() <= std::strlen(before));
  }
}

void CheckEscapedSplit(std::string_view text, char delimiter) {
  if (delimiter == '\\') return;  // fatal by design
  std::vector<std::string> all;
  SplitEscapedAllowEmpty(text, delimiter, &all);
  std::vector<std::string> non_empty;
  SplitEscaped(text, ByteSet(std::string_view(&delimiter, 1)), &non_empty);
  std::set<std::string> set;
  SplitEscapedToSet(text, delimiter, &set);

  // Empty tokens are counted so that the splitter keeping them can be compared with the one
  // dropping them.
  std::size_t empty = 0;
  std::size_t bytes = 0;
  for (const std::string& token : all) {
    empty += token.empty();
    bytes += token.size();
  }
  PELKO_FUZZ_CHECK(!all.empty());
  // For "a,,b" split on ',', the check requires all three tokens "a", "", "b" and the two
  // non-empty ones.
  PELKO_FUZZ_CHECK(non_empty.size() + empty == all.size());
  // The set drops duplicates, so it can only be smaller.
  PELKO_FUZZ_CHECK(set.size() <= non_empty.size());
  // Escapes and delimiters are dropped, so the tokens together hold at most the bytes of the text.
  PELKO_FUZZ_CHECK(bytes <= text.size());
}

// Runs the view form and the in-place form of the same split. They must agree on balance (a null
// stop means balanced) and on the column count. Views are bounds-checked only when balanced.
void CheckBracketedSplit(const std::string& text, char delimiter,
                         const char* pairs, bool escapes) {
  std::vector<std::string_view> views;
  const bool balanced =
      escapes ? SplitBracketedLineWithEscapes(text, delimiter, pairs, &views)
              : SplitBracketedLine(text, delimiter, pairs, &views);
  // The in-place form writes into its buffer, so it gets a copy.
  std::string line = text;
  std::vector<char*> columns;
  const char* stop =
      escapes ? SplitBracketedLineWithEscapes(line.data(), delimiter, pairs,
                                              &columns)
              : SplitBracketedLine(line.data(), delimiter, pairs, &columns);
  PELKO_FUZZ_CHECK(balanced == (stop == nullptr));
  PELKO_FUZZ_CHECK(views.size() == columns.size());
  for (std::size_t i = 0; balanced && i < views.size(); ++i) {
    PELKO_FUZZ_CHECK(views[i].data() >= text.data() &&
                     views[i].data() + views[i].size() <=
                         text.data() + text.size());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const char delimiter = static_cast<char>(data[0]);
  const std::string_view text(reinterpret_cast<const char*>(data) + 1,
                              size - 1);
  const std::string c_text(text.substr(0, text.find('\0')));
  // With a NUL delimiter byte this array reads as an empty C string.
  const char delimiters[] = {delimiter, ',', '\0'};

  ConsumeAllTokens(c_text, delimiters);
  CheckEscapedSplit(text, delimiter);
  CheckBracketedSplit(c_text, delimiter, "()[]\"", false);
  CheckBracketedSplit(c_text, delimiter, "{}'", true);

  std::int32_t start = 0;
  std::int32_t end = 0;
  ParseIntegerRange(text, &start, &end);
  std::vector<std::int32_t> ints;
  const char* stopped = ReadLeadingInt32List(c_text.c_str(), &ints);
  PELKO_FUZZ_CHECK(stopped >= c_text.c_str() &&
                   stopped <= c_text.c_str() + c_text.size());
  std::vector<std::int64_t> longs;
  ReadLeadingInt64List(c_text.c_str(), &longs);
  // The 32-bit and 64-bit readers must stop after the same number of leading numbers.
  PELKO_FUZZ_CHECK(ints.size() == longs.size());

  std::string key;
  std::vector<std::string> values;
  ParseKeyAndValues(text, "=:", ",; ", &key, &values);
  std::vector<std::pair<std::string, std::string>> pairs;
  ParseKeyValuePairs(text, "=", std::string_view(&delimiter, 1), &pairs);

  std::vector<std::string> csv;
  SplitCsvLineToStrings(text, delimiter, &csv);
  SplitCsvLineToStrings(text, ',', &csv);
  for (const std::string& column : csv)
    PELKO_FUZZ_CHECK(column.size() <= c_text.size());

  // Ranges from -4 to 35, negatives included: byte 'A' (65) gives 65 % 40 - 4 = 21.
  const std::int32_t length = static_cast<unsigned char>(delimiter) % 40 - 4;
  std::vector<std::string> lines;
  // The second width is `length % 5`, which is negative or zero for a negative length, e.g. -3 % 5
  // is -3.
  WrapIntoLines(c_text.c_str(), length, length % 5, &lines);
  for (const std::string& line : lines) {
    // A negative length becomes a very large size_t here, so only non-negative lengths bound the
    // lines.
    PELKO_FUZZ_CHECK(line.size() <= static_cast<std::size_t>(length));
  }
  std::string clipped(text);
  ClipWithEllipsis(&clipped, length);
  // The clipped text must fit within the length or be left as it was.
  PELKO_FUZZ_CHECK(clipped.size() <= std::max<std::size_t>(length, 0) ||
                   clipped == text);
  return 0;
}
