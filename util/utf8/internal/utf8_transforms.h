#ifndef PELKO_UTIL_UTF8_INTERNAL_UTF8_TRANSFORMS_H_
#define PELKO_UTIL_UTF8_INTERNAL_UTF8_TRANSFORMS_H_

// Ready-made transforms of UTF-8 text: case folding, lower, upper and title
// case, folding of full and half width, and escaping into printable ASCII. They
// take any bytes: text that is not structurally valid UTF-8 is logged at ERROR
// ("Invalid UTF-8: " and the escaped source) and every invalid byte becomes a
// space first, so the counts then refer to that repaired copy, which has the
// source's length.
//
// Buffer forms write at most `capacity` bytes and report how far they got
// through `bytes_consumed` and `bytes_written`; the case and width
// transforms do nothing when the capacity is below the source length.
// String forms return the whole result.

#include <cstdint>
#include <string>

#include "absl/strings/string_view.h"
#include "util/utf8/internal/offsetmap.h"
#include "util/utf8/internal/utf8statetable.h"

// Full case folding: "Straße" becomes "strasse".
void FoldCaseUTF8(const char* source, int32_t length, char* destination,
                  int32_t capacity, int32_t* bytes_consumed,
                  int32_t* bytes_written);
std::string FoldCaseUTF8String(absl::string_view source);

// Simple lowercase: U+1E9E becomes U+00DF, which stays.
void LowerCaseUTF8(const char* source, int32_t length, char* destination,
                   int32_t capacity, int32_t* bytes_consumed,
                   int32_t* bytes_written, OffsetMap* offset_map);
std::string LowerCaseUTF8String(absl::string_view source);

// Lowercase with full-width digits and letters folded to ASCII, and with
// `fold_kana` the half-width katakana to full width (a following voiced
// mark joins its letter). `offset_map`, when given, receives the changes
// of length of the whole text.
void LowerCaseFoldWidthUTF8(const char* source, int32_t length, bool fold_kana,
                            char* destination, int32_t capacity,
                            int32_t* bytes_consumed, int32_t* bytes_written,
                            OffsetMap* offset_map);
std::string LowerCaseFoldWidthUTF8String(absl::string_view source,
                                         bool fold_kana, OffsetMap* offset_map);

// Simple uppercase and titlecase.
void UpperCaseUTF8(const char* source, int32_t length, char* destination,
                   int32_t capacity, int32_t* bytes_consumed,
                   int32_t* bytes_written);
std::string UpperCaseUTF8String(absl::string_view source);
std::string TitleCaseUTF8String(absl::string_view source);

// Copies the prefix that `scan_table` accepts, then runs `replace_table`
// (GenericReplaceAll) on the rest. Nothing happens with a capacity below
// the source length.
void ScanThenReplace(const char* source, int32_t length, bool plain_text,
                     char* destination, int32_t capacity,
                     int32_t* bytes_consumed, int32_t* bytes_written,
                     const UTF8StateTable& scan_table,
                     const UTF8StateTable& replace_table);

// Full-width forms (and U+3000, U+FFE0 to U+FFE6) to their ASCII and narrow
// counterparts; unless `plain_text`, the ones that need it as HTML
// entities ("&lt;").
void FullWidthToAscii(const char* source, int32_t length, bool plain_text,
                      char* destination, int32_t capacity,
                      int32_t* bytes_consumed, int32_t* bytes_written);
std::string FullWidthToAsciiString(absl::string_view source, bool plain_text);

// Full-width digits and letters to ASCII, case kept.
void FullWidthAlnumToAscii(const char* source, int32_t length,
                           char* destination, int32_t capacity,
                           int32_t* bytes_consumed, int32_t* bytes_written);
std::string FullWidthAlnumToAsciiString(absl::string_view source);

// Katakana to the half-width forms; a voiced letter becomes two.
void KatakanaToHalfWidth(const char* source, int32_t length, char* destination,
                         int32_t capacity, int32_t* bytes_consumed,
                         int32_t* bytes_written);
std::string KatakanaToHalfWidthString(absl::string_view source);

// Printable ASCII: \t, \n, \r, \", \', \\; \uXXXX for other code points
// below 0x20 or above 0x7E up to U+FFFF; \UXXXXXXXX above (upper-case hex).
// The buffer form stops before a character whose escape does not fit.
void EscapeUTF8(const char* source, int32_t length, char* destination,
                int32_t capacity, int32_t* bytes_consumed,
                int32_t* bytes_written);
std::string EscapeUTF8String(absl::string_view source);

#endif  // PELKO_UTIL_UTF8_INTERNAL_UTF8_TRANSFORMS_H_
