#ifndef PELKO_STRINGS_NATURAL_ORDER_H_
#define PELKO_STRINGS_NATURAL_ORDER_H_

// An ordering of texts in which runs of decimal digits compare by their
// value: "file2" sorts before "file10".

#include <string_view>

// Negative, 0 or positive as `a` sorts before, with or after `b`. Other bytes
// compare as unsigned values; a text that is a prefix of the other sorts
// first. With `leading_zeros_matter`, among equal numbers the one with more
// leading zeros sorts first ("file007" before "file07"); without it they
// are equal.
int NaturalOrderCompare(std::string_view a, std::string_view b,
                        bool leading_zeros_matter);
int NaturalOrderCompare(const char* a, const char* b,
                        bool leading_zeros_matter);

#endif  // PELKO_STRINGS_NATURAL_ORDER_H_
