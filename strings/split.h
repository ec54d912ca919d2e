#ifndef PELKO_STRINGS_SPLIT_H_
#define PELKO_STRINGS_SPLIT_H_

// Splitting texts: tokens taken one at a time from a cursor, splitting with
// backslash escapes, integer ranges and lists, key/value lines, CSV and
// bracket-aware lines, wrapping and clipping.
//
// Output containers belong to the caller: every splitter appends to what is
// there, except the key/value parsers, which replace it. Whitespace means
// space, \t, \n, \v, \f and \r.

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "strings/byteset.h"

// Token consumers. `*cursor` points into a NUL-terminated text, or is null
// when no tokens are left; `delimiters` lists the delimiter bytes ("" for
// none). The text itself is never written.

// The text up to the first delimiter (possibly empty), moving `*cursor` past
// that delimiter; the rest of the text, with `*cursor` set to null, when
// there is none. "" for a null cursor.
std::string ConsumeStringToken(const char** cursor, const char* delimiters);

// Each reads a number at `*cursor` as the named C conversion does (leading
// whitespace, an optional sign; base 0 lets "0x" or "0" choose hexadecimal or
// octal) and stores it in `*value` at once. True when the number is followed
// by a delimiter, which is skipped, or by the text's end, which sets
// `*cursor` to null; otherwise false with `*cursor` unchanged. The 32-bit
// forms read as a 32-bit long: "3000000000" saturates at 2147483647 and the
// unsigned forms take "-1" as 4294967295.
bool ConsumeIntToken(const char** cursor, const char* delimiters,
                     std::int32_t* value);  // strtol, 0
bool ConsumeInt32Token(const char** cursor, const char* delimiters,
                       std::int32_t* value);  // strtol, 0
bool ConsumeUint32Token(const char** cursor, const char* delimiters,
                        std::uint32_t* value);  // strtoul, 0
bool ConsumeInt64Token(const char** cursor, const char* delimiters,
                       std::int64_t* value);  // strtoll, 0
bool ConsumeUint64Token(const char** cursor, const char* delimiters,
                        std::uint64_t* value);  // strtoull, 0
bool ConsumeDoubleToken(const char** cursor, const char* delimiters,
                        double* value);  // strtod
bool ConsumeFloatToken(const char** cursor, const char* delimiters,
                       float* value);  // strtof
bool ConsumeDecimalIntToken(const char** cursor, const char* delimiters,
                            std::int32_t* value);  // strtol, 10
bool ConsumeDecimalInt32Token(const char** cursor, const char* delimiters,
                              std::int32_t* value);  // strtol, 10
bool ConsumeDecimalUint32Token(const char** cursor, const char* delimiters,
                               std::uint32_t* value);  // strtoul, 10
bool ConsumeDecimalInt64Token(const char** cursor, const char* delimiters,
                              std::int64_t* value);  // strtoll, 10
bool ConsumeDecimalUint64Token(const char** cursor, const char* delimiters,
                               std::uint64_t* value);  // strtoull, 10
bool ConsumeHexUint32Token(const char** cursor, const char* delimiters,
                           std::uint32_t* value);  // strtoul, 16
bool ConsumeHexUint64Token(const char** cursor, const char* delimiters,
                           std::uint64_t* value);  // strtoull, 16

// Splitting with backslash escapes: "\\" gives "\", a backslash before a
// delimiter gives the delimiter, a backslash before any other byte stays
// with it, and a final backslash stays. "a\,b,c" on "," gives "a,b" and
// "c". A backslash among the delimiters is fatal.

// Non-empty tokens, appended in order.
void SplitEscaped(std::string_view text, char delimiter,
                  std::vector<std::string>* tokens);
void SplitEscaped(std::string_view text, const ByteSet& delimiters,
                  std::vector<std::string>* tokens);
// Every token, empty ones included: "" gives one empty token, "a," two.
void SplitEscapedAllowEmpty(std::string_view text, char delimiter,
                            std::vector<std::string>* tokens);
void SplitEscapedAllowEmpty(std::string_view text, const ByteSet& delimiters,
                            std::vector<std::string>* tokens);
// Non-empty tokens, inserted.
void SplitEscapedToSet(std::string_view text, char delimiter,
                       std::set<std::string>* tokens);
void SplitEscapedToSet(std::string_view text, const ByteSet& delimiters,
                       std::set<std::string>* tokens);

// Reads "start-end" up to the first whitespace after any leading
// whitespace: "5-10", "5-" (start only), "-10" (end only), "7" (start only).
// Each present number must be a whole 32-bit decimal. Writes only the
// present numbers, and only when all of them read; false otherwise and for a
// text of whitespace only.
bool ParseIntegerRange(std::string_view text, std::int32_t* start,
                       std::int32_t* end);

// Appends the decimal numbers at the start of `text` that are separated by
// whitespace ("1 2 3x" gives 1, 2, 3) and returns where reading stopped:
// after the last number when a non-whitespace byte follows it, or at the
// first place no number could be read. The 32-bit form saturates as a
// 32-bit long.
const char* ReadLeadingInt32List(const char* text,
                                 std::vector<std::int32_t>* values);
const char* ReadLeadingInt64List(const char* text,
                                 std::vector<std::int64_t>* values);

// Key/value lines. Delimiter sets are given by their member bytes; nothing
// is trimmed.

// Splits `line` into the key before its first key/value delimiter and the
// values after the run of key/value delimiters there, cut at every value
// delimiter with empty pieces dropped ("k=a,b,,c" gives "k" and a, b, c).
// With no value delimiters the whole rest is one value ("k==a=b" gives
// "a=b"). False when the key or every value is missing; the key stays set.
bool ParseKeyAndValues(std::string_view line,
                       std::string_view key_value_delimiters,
                       std::string_view value_delimiters, std::string* key,
                       std::vector<std::string>* values);
// Replaces `*pairs` with a pair (key, first value or "") for every non-empty
// piece of `line` cut at the pair delimiters; with no pair delimiters the
// line is one piece. A piece that fails as in ParseKeyAndValues still gives
// its pair (("", "") when it has no key) and makes the result false.
bool ParseKeyValuePairs(
    std::string_view line, std::string_view key_value_delimiters,
    std::string_view pair_delimiters,
    std::vector<std::pair<std::string, std::string>>* pairs);

// CSV lines, split in place: NUL bytes are written over delimiters and
// trimmed bytes, and the columns point into `line`. Whitespace other than
// the delimiter is trimmed from both ends of a column; with "," a column may
// be quoted ("" inside is one quote; what follows the closing quote up to
// the next "," is dropped). A final delimiter gives a last, empty column.
void SplitCsvLine(char* line, char delimiter, std::vector<char*>* columns);
void SplitCsvLine(char* line, std::vector<char*>* columns);
// The same on a copy, up to the first NUL of `line`.
void SplitCsvLineToStrings(std::string_view line, char delimiter,
                           std::vector<std::string>* columns);

// Lines whose groups hide the delimiter. `symbol_pairs` holds an opening
// byte then its closing byte, pair after pair ("()[]\"\""); a last lone
// opening byte closes with itself. Groups nest. The C-string forms write a
// NUL over each splitting delimiter, append the column starts to `*cols`
// and return null when the groups balance, else the unexpected closing byte
// or, for a group left open, the terminating NUL. The view forms append the
// columns as views and return whether the groups balance. The escaping
// forms make a byte after a backslash ordinary. A null `cols` is fatal.
char* SplitBracketedLine(char* line, char delimiter, const char* symbol_pairs,
                         std::vector<char*>* cols);
char* SplitBracketedLineWithEscapes(char* line, char delimiter,
                                    const char* symbol_pairs,
                                    std::vector<char*>* cols);
bool SplitBracketedLine(std::string_view line, char delimiter,
                        const char* symbol_pairs,
                        std::vector<std::string_view>* cols);
bool SplitBracketedLineWithEscapes(std::string_view line, char delimiter,
                                   const char* symbol_pairs,
                                   std::vector<std::string_view>* cols);

// Appends `text` cut into lines of at most `max_line_length` bytes, each
// break made at the last whitespace byte among the line's last 12 bytes
// (that byte starts the next line) or else after the full length. With
// `max_lines` > 0, line `max_lines` is the last: when text remains it is
// shortened by 3 bytes and ends in "...". Nothing for a length <= 0; an
// empty text gives one empty line.
void WrapIntoLines(const char* text, std::int32_t max_line_length,
                   std::int32_t max_lines, std::vector<std::string>* lines);

// Shortens `*text` (its C-string length counting) to at most `max_length`
// bytes, "..." included when `max_length` is at least 4, breaking at
// whitespace near the cut as WrapIntoLines does: "hello world foo" and 10
// give "hello...". A negative length counts as 0.
void ClipWithEllipsis(std::string* text, std::int64_t max_length);

#endif  // PELKO_STRINGS_SPLIT_H_
