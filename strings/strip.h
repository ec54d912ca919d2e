#ifndef PELKO_STRINGS_STRIP_H_
#define PELKO_STRINGS_STRIP_H_

// Shortening and rewriting texts in place: line ends, bracketed sections,
// markup tags, bytes of a set at either end or anywhere, runs of a byte.
// Byte sets are given by their members ("" has none). Also the readers of a
// number at the start of a view.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The value strtol (of a 32-bit long: saturating) or strtoll reads at the
// start of `text` in `base`; 0 when it reads nothing. `*consumed`, when
// given, receives the bytes read, leading whitespace and sign included (0
// when nothing was read). A NUL in the view ends the text.
std::int32_t ParseInt32Prefix(std::string_view text, std::size_t* consumed,
                              int base);
std::int64_t ParseInt64Prefix(std::string_view text, std::size_t* consumed,
                              int base);

// Removes a final "\n" and a "\r" right before it; true when there was one.
bool StripTrailingNewline(std::string* text);

// Removes every section from a `left` to the next `right`, both included;
// sections do not nest ("a{b{c}d}e" gives "ad}e") and a `left` without a
// later `right` stays with what follows it.
void StripBracketedText(char left, char right, std::string* text);
void StripCurlyBracedText(std::string* text);
// Removes every section from "<" to the next ">"; a "<" without a later ">"
// drops the rest.
void StripMarkupTags(std::string* text);
std::string WithoutMarkupTags(std::string text);

// Remove the longest prefix (suffix) of members of `set`; return how many
// bytes went.
std::size_t StripLeadingBytes(std::string* text, std::string_view set);
std::size_t StripTrailingBytes(std::string* text, std::string_view set);
std::size_t StripLeadingBytes(std::string_view* text, std::string_view set);
std::size_t StripTrailingBytes(std::string_view* text, std::string_view set);

// Remove every `c` (every member of `set`), compacting in place; return the
// new length. The C-string forms keep the text NUL-terminated; the buffer
// form writes no NUL and leaves the bytes past the new length as they were.
std::size_t RemoveByte(char* text, char c);
std::size_t RemoveByte(char* buffer, std::size_t length, char c);
std::size_t RemoveBytes(char* text, const char* set);
std::size_t RemoveBytes(std::string* text, std::string_view set);

// From `start` on (a negative start counting as 0), reduces every run of `c`
// to one `c`; returns the bytes removed.
std::size_t CollapseRuns(std::string* text, char c, std::int64_t start);
// Drops runs of members of `set` at both ends and replaces every inner run
// with the first byte of `set`: " a\t b " with " \t" gives "a b".
void CollapseSetRuns(std::string* text, std::string_view set);

// Removes every NUL byte.
void RemoveNulBytes(std::string* text);

#endif  // PELKO_STRINGS_STRIP_H_
