#ifndef PELKO_UTIL_UTF8_INTERNAL_CASE_REPLACE_H_
#define PELKO_UTIL_UTF8_INTERNAL_CASE_REPLACE_H_

// The case tables run by the replacement engine over structurally valid
// UTF-8, with the exit codes and counts of GenericReplace (a destination
// smaller than the source gets kExitDstFull and nothing done). Folding and
// lowering take ASCII runs a word at a time.

#include <cstdint>
#include <string>

#include "absl/strings/string_view.h"
#include "util/utf8/internal/offsetmap.h"

// Full case folding.
int CaseFoldReplace(absl::string_view source, char* destination,
                    int32_t capacity, int32_t* bytes_consumed,
                    int32_t* bytes_filled, int32_t* chars_changed);

// Simple lowercase when `simple`; else lowercase with full-width digits and
// letters folded to ASCII, and with `fold_kana` also the half-width forms
// to full width. Appends to `offset_map` when one is given.
int LowerCaseReplace(absl::string_view source, char* destination,
                     int32_t capacity, int32_t* bytes_consumed,
                     int32_t* bytes_filled, int32_t* chars_changed, bool simple,
                     bool fold_kana, OffsetMap* offset_map);

// Simple uppercase and titlecase mappings.
int UpperCaseReplace(absl::string_view source, char* destination,
                     int32_t capacity, int32_t* bytes_consumed,
                     int32_t* bytes_filled, int32_t* chars_changed);
int TitleCaseReplace(absl::string_view source, char* destination,
                     int32_t capacity, int32_t* bytes_consumed,
                     int32_t* bytes_filled, int32_t* chars_changed);

// Replaces `*output` with the lowercase, width- and kana-folded `source`
// and returns the number of characters changed.
int LowerCaseWidthKanaToString(const char* source, int32_t length,
                               std::string* output);

#endif  // PELKO_UTIL_UTF8_INTERNAL_CASE_REPLACE_H_
