/*
 * Implements the splitting, parsing, wrapping and clipping functions declared in strings/split.h.
 * The numeric token consumers share one template: it applies a strtol-like converter and then
 * judges the byte the conversion stopped at. The escaping splitters share SplitEscapedTokens,
 * which hands each token to a callback that stores it into a vector or a set. The bracket
 * splitters share ScanBracketedLine, which rebuilds a BracketSymbols table on every call and
 * reports delimiter offsets to a callback that either writes NULs or trims views. WrapIntoLines
 * and ClipWithEllipsis choose their cut with FindBreak and LowestBreak, and ParseKeyValuePairs
 * runs ParseKeyAndValues once per piece.
 */
#include "strings/split.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "absl/strings/numbers.h"
#include "absl/strings/str_split.h"
#include "base/logging.h"
#include "base/stringprintf.h"
#include "base/vlog_is_on.h"
#include "strings/absl_view.h"
#include "strings/internal/ascii.h"
#include "strings/util.h"

namespace {

using strings_internal::IsAsciiSpace;
using strings_internal::kAsciiSpaces;

// The tag passed to every check and verbose log in this file.
constexpr char kFile[] = "strings/split";

// The shared body of the numeric token consumers; `convert` is a strtol-like
// function of (text, end, base).
template <typename T, typename Convert>
bool ConsumeNumberToken(const char** cursor, const char* delimiters, T* value,
                        int base, Convert convert) {
  // Example: "12,34" with "," reads 12, stops at the comma and moves the cursor to "34"; the next
  // call reaches the NUL and sets the cursor to null.
  const char* const start = *cursor;
  if (start == nullptr) return false;
  char* end;
  *value = static_cast<T>(convert(start, &end, base));
  // No digits were read; `*value` was already written above, so it changes even on this failure.
  if (end == start) return false;
  if (*end == '\0') {
    *cursor = nullptr;
    return true;
  }
  // Any other trailing byte, like the 'x' of "12x", fails and leaves the cursor at the number's
  // start.
  if (std::strchr(delimiters, *end) == nullptr) return false;
  *cursor = end + 1;
  return true;
}

template <typename T, typename Convert>
bool ConsumeFloatingToken(const char** cursor, const char* delimiters, T* value,
                          Convert convert) {
  // Floating conversions take no base; the adapter drops the 0 passed here.
  return ConsumeNumberToken(
      cursor, delimiters, value, 0,
      [convert](const char* s, char** end, int) { return convert(s, end); });
}

std::int64_t StrToInt64(const char* s, char** end, int base) {
  return std::strtoll(s, end, base);
}
std::uint64_t StrToUint64(const char* s, char** end, int base) {
  return std::strtoull(s, end, base);
}
double StrToDouble(const char* s, char** end) { return std::strtod(s, end); }
float StrToFloat(const char* s, char** end) { return std::strtof(s, end); }

// The escaping splitters' one algorithm. `deliver` receives each token that
// `keep_empty` lets through, in order.
template <typename IsDelimiter, typename Deliver>
void SplitEscapedTokens(std::string_view text, IsDelimiter delimiter_check,
                        bool keep_empty, Deliver deliver) {
  // The loop tests delimiters before escapes, so a backslash delimiter would always split and
  // could never escape.
  BASE_RAW_CHECK(kFile, !delimiter_check('\\'),
                 "\\ is not allowed as a delimiter.");
  // Runs without escapes are delivered straight from `text`; `unescaped`
  // holds a token once an escape has been met in it.
  std::string unescaped;
  bool escaped = false;
  std::size_t run_start = 0;
  // Closes the token that ends at `run_end`, joining any escaped prefix in `unescaped` with the
  // last raw run.
  const auto finish = [&](std::size_t run_end) {
    const std::string_view run = text.substr(run_start, run_end - run_start);
    if (escaped) {
      unescaped.append(run);
      if (keep_empty || !unescaped.empty())
        deliver(std::string_view(unescaped));
      unescaped.clear();
      escaped = false;
    } else if (keep_empty || !run.empty()) {
      deliver(run);
    }
  };
  // A backslash as the last byte fails the bound test below and stays in the run as an ordinary
  // byte.
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (delimiter_check(c)) {
      finish(i);
      run_start = i + 1;
    } else if (c == '\\' && i + 1 < text.size()) {
      // Example "a\,b,c" on ',': "a" is saved here, the comma is pushed without its backslash, the
      // run restarts at 'b', and the next comma delivers "a,b".
      unescaped.append(text.substr(run_start, i - run_start));
      escaped = true;
      const char next = text[++i];
      if (next != '\\' && !delimiter_check(next)) unescaped.push_back('\\');
      unescaped.push_back(next);
      run_start = i + 1;
    }
  }
  // The last token is finished even when empty, so with `keep_empty` an empty text or a trailing
  // delimiter yields an empty token.
  finish(text.size());
}

template <typename IsDelimiter>
void SplitEscapedToVector(std::string_view text, IsDelimiter delimiter_check,
                          bool keep_empty, std::vector<std::string>* tokens) {
  SplitEscapedTokens(
      text, delimiter_check, keep_empty,
      [tokens](std::string_view token) { tokens->emplace_back(token); });
}

template <typename IsDelimiter>
void SplitEscapedIntoSet(std::string_view text, IsDelimiter delimiter_check,
                         std::set<std::string>* tokens) {
  SplitEscapedTokens(text, delimiter_check, /*keep_empty=*/false,
                     [tokens](std::string_view token) {
                       // The set drops duplicates; hinting at the end is cheap when tokens happen
                       // to arrive in sorted order.
                       tokens->emplace_hint(tokens->end(), token);
                     });
}

auto EqualTo(char delimiter) {
  return [delimiter](char c) { return c == delimiter; };
}
auto MemberOf(const ByteSet& delimiters) {
  // Captures the set by reference, so the lambda must not outlive the call it is made for.
  return [&delimiters](char c) { return delimiters.Contains(c); };
}

template <typename T, typename Convert>
const char* ReadLeadingList(const char* text, std::vector<T>* values,
                            Convert convert) {
  const char* position = text;
  while (true) {
    char* end;
    // The converter skips leading whitespace itself, so the gap between numbers needs no separate
    // skip here.
    const T value = convert(position, &end, 10);
    // Nothing read: for "1 2 " this returns the trailing space after 2, where the failed read
    // began.
    if (end == position) return position;
    values->push_back(value);
    position = end;
    // For "1 2 3x" the 'x' after 3 ends the loop and is returned.
    if (!IsAsciiSpace(*position)) return position;
  }
}

// The last whitespace byte at offsets `from` down to, but not including,
// `lowest`; npos when there is none.
std::size_t FindBreak(std::string_view text, std::size_t from,
                      std::size_t lowest) {
  // The byte at `from` is tested too, so whitespace just past the kept part lets the cut stay
  // there. Offset `lowest` is never tested; with `lowest` 0 this keeps a break from producing an
  // empty line and stalling.
  for (std::size_t at = from; at > lowest; --at) {
    if (IsAsciiSpace(text[at])) return at;
  }
  return std::string_view::npos;
}

// The lowest offset the break search of a cut at `cut` in a text limited to
// `max_length` bytes may not reach.
std::size_t LowestBreak(std::size_t cut, std::size_t max_length) {
  // Example: cut 40 in a 40-byte limit gives 28, so offsets 40 down to 29 are searched; with an
  // ellipsis the cut is 37 and only 37 to 29 remain. Both callers pass a cut no larger than
  // `max_length`, so the subtraction cannot wrap.
  return cut < 12 ? 0 : max_length - 12;
}

// Tables of the bracket-aware splitters, built from their symbol pairs.
class BracketSymbols {
 public:
  // Reads two bytes per pair; a lone last byte closes with itself, and the break stops the step of
  // 2 from passing the terminator.
  explicit BracketSymbols(const char* symbol_pairs) {
    for (const char* s = symbol_pairs; *s != '\0'; s += 2) {
      const unsigned char open = static_cast<unsigned char>(s[0]);
      const char close = s[1] != '\0' ? s[1] : s[0];
      closing_for_[open] = close;
      is_opening_[open] = true;
      // A self-closing byte such as a quote is marked both opening and closing.
      is_closing_[static_cast<unsigned char>(close)] = true;
      if (s[1] == '\0') break;
    }
  }

  bool IsOpening(char c) const {
    return is_opening_[static_cast<unsigned char>(c)];
  }
  bool IsClosing(char c) const {
    return is_closing_[static_cast<unsigned char>(c)];
  }
  char ClosingFor(char c) const {
    return closing_for_[static_cast<unsigned char>(c)];
  }

 private:
  // Indexed by unsigned byte value; 0 means no closing byte is recorded.
  char closing_for_[256] = {};
  bool is_opening_[256] = {};
  bool is_closing_[256] = {};
};

// Scans `line` for delimiters outside groups, calling `split(offset)` at
// each. Returns the offset of an unexpected closing byte, of the line's end
// when a group is left open, or npos when the groups balance.
template <typename Split>
std::size_t ScanBracketedLine(std::string_view line, char delimiter,
                              const char* symbol_pairs, bool escapes,
                              Split split) {
  const BracketSymbols symbols(symbol_pairs);
  std::vector<char> expected_closings;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    // A backslash as the last byte steps `i` to the end and the loop stops.
    if (escapes && c == '\\') {
      ++i;  // the next byte is ordinary
    } else if (c == delimiter && expected_closings.empty()) {
      // Delimiters split only at depth 0 and are tested before symbols, so a delimiter that is
      // also an opening byte splits instead of opening.
      split(i);
    } else if (expected_closings.empty() || c != expected_closings.back()) {
      // Only a byte other than the awaited closing byte gets here; the awaited test comes first,
      // so a second quote closes a quoted group rather than nesting.
      if (symbols.IsOpening(c)) {
        expected_closings.push_back(symbols.ClosingFor(c));
      } else if (symbols.IsClosing(c)) {
        // Splits made before this point have already been passed to `split`.
        return i;
      }
    } else {
      // Example "a(b,c),d" on ',' with "()": the comma at 3 lies inside the group, ')' pops it,
      // and only the comma at 6 splits.
      expected_closings.pop_back();
    }
  }
  return expected_closings.empty() ? std::string_view::npos : line.size();
}

char* SplitBracketedCString(char* line, char delimiter,
                            const char* symbol_pairs, bool escapes,
                            std::vector<char*>* cols) {
  BASE_RAW_CHECK(kFile, cols != nullptr, "");
  cols->push_back(line);
  // The view's length is taken by strlen before the callback writes any NUL, so those writes do
  // not end the scan early.
  const std::size_t stop = ScanBracketedLine(
      line, delimiter, symbol_pairs, escapes, [line, cols](std::size_t at) {
        line[at] = '\0';
        cols->push_back(line + at + 1);
      });
  // An open group gives `line.size()`, so the returned pointer is the terminating NUL.
  return stop == std::string_view::npos ? nullptr : line + stop;
}

bool SplitBracketedView(std::string_view line, char delimiter,
                        const char* symbol_pairs, bool escapes,
                        std::vector<std::string_view>* cols) {
  BASE_RAW_CHECK(kFile, cols != nullptr, "");
  cols->push_back(line);
  const std::size_t stop = ScanBracketedLine(
      line, delimiter, symbol_pairs, escapes, [line, cols](std::size_t at) {
        std::string_view& last = cols->back();
        // Example "a,b": the first column "a,b" is trimmed to "a" and "b" is appended.
        last = last.substr(0, line.data() + at - last.data());
        cols->push_back(line.substr(at + 1));
      });
  return stop == std::string_view::npos;
}

}  // namespace

std::string ConsumeStringToken(const char** cursor, const char* delimiters) {
  const char* const start = *cursor;
  if (start == nullptr) return std::string();
  // A single delimiter uses strchr; an empty set must go to strpbrk, since strchr with '\0' would
  // find the terminator and put the cursor past it.
  const char* const found = delimiters[0] != '\0' && delimiters[1] == '\0'
                                ? std::strchr(start, delimiters[0])
                                : std::strpbrk(start, delimiters);
  if (found == nullptr) {
    *cursor = nullptr;
    return std::string(start);
  }
  *cursor = found + 1;
  return std::string(start, found);
}

bool ConsumeIntToken(const char** cursor, const char* delimiters,
                     std::int32_t* value) {
  return ConsumeNumberToken(cursor, delimiters, value, 0, StrToInt32);
}
bool ConsumeInt32Token(const char** cursor, const char* delimiters,
                       std::int32_t* value) {
  return ConsumeIntToken(cursor, delimiters, value);
}
bool ConsumeUint32Token(const char** cursor, const char* delimiters,
                        std::uint32_t* value) {
  return ConsumeNumberToken(cursor, delimiters, value, 0, StrToUint32);
}
bool ConsumeInt64Token(const char** cursor, const char* delimiters,
                       std::int64_t* value) {
  return ConsumeNumberToken(cursor, delimiters, value, 0, StrToInt64);
}
bool ConsumeUint64Token(const char** cursor, const char* delimiters,
                        std::uint64_t* value) {
  return ConsumeNumberToken(cursor, delimiters, value, 0, StrToUint64);
}
bool ConsumeDoubleToken(const char** cursor, const char* delimiters,
                        double* value) {
  return ConsumeFloatingToken(cursor, delimiters, value, StrToDouble);
}
bool ConsumeFloatToken(const char** cursor, const char* delimiters,
                       float* value) {
  return ConsumeFloatingToken(cursor, delimiters, value, StrToFloat);
}
bool ConsumeDecimalIntToken(const char** cursor, const char* delimiters,
                            std::int32_t* value) {
  return ConsumeNumberToken(cursor, delimiters, value, 10, StrToInt32);
}
bool ConsumeDecimalInt32Token(const char** cursor, const char* delimiters,
                              std::int32_t* value) {
  return ConsumeDecimalIntToken(cursor, delimiters, value);
}
bool ConsumeDecimalUint32Token(const char** cursor, const char* delimiters,
                               std::uint32_t* value) {
  return ConsumeNumberToken(cursor, delimiters, value, 10, StrToUint32);
}
bool ConsumeDecimalInt64Token(const char** cursor, const char* delimiters,
                              std::int64_t* value) {
  return ConsumeNumberToken(cursor, delimiters, value, 10, StrToInt64);
}
bool ConsumeDecimalUint64Token(const char** cursor, const char* delimiters,
                               std::uint64_t* value) {
  return ConsumeNumberToken(cursor, delimiters, value, 10, StrToUint64);
}
bool ConsumeHexUint32Token(const char** cursor, const char* delimiters,
                           std::uint32_t* value) {
  return ConsumeNumberToken(cursor, delimiters, value, 16, StrToUint32);
}
bool ConsumeHexUint64Token(const char** cursor, const char* delimiters,
                           std::uint64_t* value) {
  return ConsumeNumberToken(cursor, delimiters, value, 16, StrToUint64);
}

void SplitEscaped(std::string_view text, char delimiter,
                  std::vector<std::string>* tokens) {
  SplitEscapedToVector(text, EqualTo(delimiter), /*keep_empty=*/false, tokens);
}
void SplitEscaped(std::string_view text, const ByteSet& delimiters,
                  std::vector<std::string>* tokens) {
  SplitEscapedToVector(text, MemberOf(delimiters), /*keep_empty=*/false,
                       tokens);
}
void SplitEscapedAllowEmpty(std::string_view text, char delimiter,
                            std::vector<std::string>* tokens) {
  SplitEscapedToVector(text, EqualTo(delimiter), /*keep_empty=*/true, tokens);
}
void SplitEscapedAllowEmpty(std::string_view text, const ByteSet& delimiters,
                            std::vector<std::string>* tokens) {
  SplitEscapedToVector(text, MemberOf(delimiters), /*keep_empty=*/true, tokens);
}
void SplitEscapedToSet(std::string_view text, char delimiter,
                       std::set<std::string>* tokens) {
  SplitEscapedIntoSet(text, EqualTo(delimiter), tokens);
}
void SplitEscapedToSet(std::string_view text, const ByteSet& delimiters,
                       std::set<std::string>* tokens) {
  SplitEscapedIntoSet(text, MemberOf(delimiters), tokens);
}

bool ParseIntegerRange(std::string_view text, std::int32_t* start,
                       std::int32_t* end) {
  // Leading whitespace is skipped; a text of nothing else reads nothing.
  const std::size_t first = text.find_first_not_of(kAsciiSpaces);
  // An empty text returns true without writing; whitespace alone returns false.
  if (first == std::string_view::npos) return text.empty();
  text.remove_prefix(first);
  // With no whitespace after the number, find_first_of gives npos and the whole rest is kept.
  text = text.substr(0, text.find_first_of(kAsciiSpaces));

  // The first '-' always splits, so "-3" reads as an end of 3, a negative number can only follow
  // it, as in "1--3", and "-" alone returns true writing nothing.
  const std::size_t minus = text.find('-');
  if (minus == std::string_view::npos) {
    std::int32_t value;
    if (!absl::SimpleAtoi(ToAbslView(text), &value)) return false;
    *start = value;
    return true;
  }

  const std::string_view start_text = text.substr(0, minus);
  const std::string_view end_text = text.substr(minus + 1);
  std::int32_t start_value = 0;
  std::int32_t end_value = 0;
  // Both parts are read before either is written, so a failure leaves both outputs untouched.
  if (!start_text.empty() &&
      !absl::SimpleAtoi(ToAbslView(start_text), &start_value))
    return false;
  if (!end_text.empty() && !absl::SimpleAtoi(ToAbslView(end_text), &end_value))
    return false;
  if (!start_text.empty()) *start = start_value;
  if (!end_text.empty()) *end = end_value;
  return true;
}

const char* ReadLeadingInt32List(const char* text,
                                 std::vector<std::int32_t>* values) {
  return ReadLeadingList(text, values, StrToInt32);
}

const char* ReadLeadingInt64List(const char* text,
                                 std::vector<std::int64_t>* values) {
  return ReadLeadingList(text, values, StrToInt64);
}

namespace {

constexpr char kCannotParseKey[] = "cannot parse key from line: ";
constexpr char kCannotParseValue[] = "cannot parse value from line: ";

// Notes a line that did not parse, for whoever turned verbose logging on.
bool KeyValueParseFailure(const char* reason, std::string_view line) {
  // Logs only at verbose level 1 or higher; the false result lets callers return this call
  // directly.
  if (BASE_VLOG_IS_ON(kFile, 1)) {
    BASE_LOG(kFile, INFO) << reason << line;
  }
  return false;
}

}  // namespace

bool ParseKeyAndValues(std::string_view line,
                       std::string_view key_value_delimiters,
                       std::string_view value_delimiters, std::string* key,
                       std::vector<std::string>* values) {
  // Outputs are cleared first, so every failure leaves them empty except the key once it has been
  // assigned.
  key->clear();
  values->clear();
  if (key_value_delimiters.empty() || line.empty()) {
    return KeyValueParseFailure(kCannotParseKey, line);
  }
  // The key may be empty: "=a" gives key "" and value "a".
  const std::size_t key_end = line.find_first_of(key_value_delimiters);
  if (key_end == std::string_view::npos) {
    return KeyValueParseFailure(kCannotParseKey, line);
  }
  key->assign(line.data(), key_end);

  const std::size_t value_start =
      line.find_first_not_of(key_value_delimiters, key_end);
  // Nothing after the delimiters, as in "k=", fails with the key still set.
  if (value_start == std::string_view::npos) {
    return KeyValueParseFailure(kCannotParseValue, line);
  }
  const std::string_view value_text = line.substr(value_start);
  if (value_delimiters.empty()) {
    values->emplace_back(value_text);
    return true;
  }
  for (absl::string_view value : absl::StrSplit(
           ToAbslView(value_text),
           absl::ByAnyChar(ToAbslView(value_delimiters)), absl::SkipEmpty())) {
    values->emplace_back(FromAbslView(value));
  }
  // Only a value text made wholly of value delimiters, such as ",,", leaves no pieces.
  if (values->empty()) return KeyValueParseFailure(kCannotParseValue, line);
  return true;
}

bool ParseKeyValuePairs(
    std::string_view line, std::string_view key_value_delimiters,
    std::string_view pair_delimiters,
    std::vector<std::pair<std::string, std::string>>* pairs) {
  pairs->clear();
  std::vector<absl::string_view> pieces;
  if (pair_delimiters.empty()) {
    // Even an empty line is one piece here, which fails and gives ("", "") with false; with pair
    // delimiters an empty line gives no pairs and true.
    pieces.push_back(ToAbslView(line));
  } else {
    pieces = absl::StrSplit(ToAbslView(line),
                            absl::ByAnyChar(ToAbslView(pair_delimiters)),
                            absl::SkipEmpty());
  }
  bool all_parsed = true;
  std::string key;
  std::vector<std::string> values;
  for (absl::string_view piece : pieces) {
    // `&=` does not short-circuit, so pieces after a failure are still parsed. Moving out of `key`
    // and `values` is fine because ParseKeyAndValues clears both on entry.
    all_parsed &= ParseKeyAndValues(FromAbslView(piece), key_value_delimiters,
                                    "", &key, &values);
    pairs->emplace_back(std::move(key), values.empty()
                                            ? std::string()
                                            : std::move(values.front()));
  }
  return all_parsed;
}

void SplitCsvLine(char* line, char delimiter, std::vector<char*>* columns) {
  char* const end = line + std::strlen(line);
  const auto skippable = [delimiter](char c) {
    // Whitespace that is itself the delimiter, such as a tab, must split rather than be trimmed.
    return c != delimiter && IsAsciiSpace(c);
  };
  for (char* p = line; p < end;) {
    while (p < end && skippable(*p)) ++p;
    char* column = p;
    char* column_end;
    if (delimiter == ',' && p < end && *p == '"') {
      // Quoted: copy down over doubled quotes up to the closing quote.
      column = ++p;
      // Copying down keeps `column_end` at or behind `p`, so the in-place writes never reach
      // unread bytes.
      column_end = p;
      while (p < end) {
        if (*p == '"') {
          if (p + 1 < end && p[1] == '"') {
            *column_end++ = '"';
            p += 2;
            continue;
          }
          // A lone quote closes the column; with no closing quote the copy runs to the line's end.
          ++p;
          break;
        }
        *column_end++ = *p++;
      }
      while (p < end && *p != ',') ++p;
    } else {
      while (p < end && *p != delimiter) ++p;
      column_end = p;
      while (column_end > column && skippable(column_end[-1])) --column_end;
    }
    // Taken before the NUL write, which may land on the delimiter at `p`.
    const bool ended_by_delimiter = p < end;
    *column_end = '\0';
    columns->push_back(column);
    // A delimiter as the last byte ends the loop with no column after it, so the empty last column
    // is added here, pointing at the terminating NUL: "a," gives "a" and "".
    if (ended_by_delimiter && p + 1 == end) columns->push_back(end);
    // Steps over the delimiter; after the last column this passes `end` and stops the loop.
    ++p;
  }
}

void SplitCsvLine(char* line, std::vector<char*>* columns) {
  SplitCsvLine(line, ',', columns);
}

void SplitCsvLineToStrings(std::string_view line, char delimiter,
                           std::vector<std::string>* columns) {
  const std::unique_ptr<char[]> copy = CopyPrefixToNewArray(
      line.data() == nullptr ? "" : line.data(), line.size());
  std::vector<char*> pointers;
  SplitCsvLine(copy.get(), delimiter, &pointers);
  // The strings are built from the pointers here, before `copy` frees the buffer at scope end.
  columns->insert(columns->end(), pointers.begin(), pointers.end());
}

char* SplitBracketedLine(char* line, char delimiter, const char* symbol_pairs,
                         std::vector<char*>* cols) {
  return SplitBracketedCString(line, delimiter, symbol_pairs, false, cols);
}
char* SplitBracketedLineWithEscapes(char* line, char delimiter,
                                    const char* symbol_pairs,
                                    std::vector<char*>* cols) {
  return SplitBracketedCString(line, delimiter, symbol_pairs, true, cols);
}
bool SplitBracketedLine(std::string_view line, char delimiter,
                        const char* symbol_pairs,
                        std::vector<std::string_view>* cols) {
  return SplitBracketedView(line, delimiter, symbol_pairs, false, cols);
}
bool SplitBracketedLineWithEscapes(std::string_view line, char delimiter,
                                   const char* symbol_pairs,
                                   std::vector<std::string_view>* cols) {
  return SplitBracketedView(line, delimiter, symbol_pairs, true, cols);
}

void WrapIntoLines(const char* text, std::int32_t max_line_length,
                   std::int32_t max_lines, std::vector<std::string>* lines) {
  if (max_line_length <= 0) return;
  const std::size_t length = static_cast<std::size_t>(max_line_length);
  std::string_view rest(text);
  for (std::int32_t line_number = 1;; ++line_number) {
    // When `max_lines` is 0 or less this is the only exit; it is also why an empty text yields one
    // empty line.
    if (rest.size() <= length) {
      lines->emplace_back(rest);
      return;
    }
    const bool last = line_number == max_lines;
    // A limit of 3 or less leaves no room for "...", so the last line is cut at the full length
    // without one.
    const bool ellipsis = last && length > 3;
    const std::size_t capacity = ellipsis ? length - 3 : length;
    const std::size_t at =
        FindBreak(rest, capacity, LowestBreak(capacity, length));
    const std::size_t line_length =
        at == std::string_view::npos ? capacity : at;
    lines->emplace_back(rest.substr(0, line_length));
    if (ellipsis) lines->back().append("...");
    if (last) return;
    // The break byte is not dropped; it becomes the first byte of the next line.
    rest.remove_prefix(line_length);
  }
}

void ClipWithEllipsis(std::string* text, std::int64_t max_length) {
  // A negative length would otherwise become a huge resize.
  const std::size_t length =
      static_cast<std::size_t>(std::max<std::int64_t>(max_length, 0));
  // The view stops at the first NUL, so bytes after an embedded NUL are not counted.
  const std::string_view c_text(text->c_str());
  if (c_text.size() <= length) return;
  std::size_t cut = length > 3 ? length - 3 : length;
  const std::size_t at = FindBreak(c_text, cut, LowestBreak(cut, length));
  if (at != std::string_view::npos) cut = at;
  text->resize(cut);
  // Matches the `length > 3` test above, so the ellipsis is added exactly when three bytes were
  // reserved for it.
  if (length >= 4) text->append("...");
}
