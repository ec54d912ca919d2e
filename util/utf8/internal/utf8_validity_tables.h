#ifndef PELKO_UTIL_UTF8_INTERNAL_UTF8_VALIDITY_TABLES_H_
#define PELKO_UTIL_UTF8_INTERNAL_UTF8_VALIDITY_TABLES_H_

// The scan tables of the two levels of UTF-8 validity.

#include "util/utf8/internal/utf8statetable.h"

namespace utf8_internal {

// Well-formed UTF-8: shortest forms of U+0000 to U+10FFFF but the
// surrogates. A surrogate exits with kExitReject, other faults with
// kExitBadUTF8.
extern const UTF8StateTable kStructurallyValidTable;

// Well-formed UTF-8 without the control characters (but tab, line feed,
// form feed and carriage return) and the noncharacters: those exit with
// kExitReject. Its four initial states count ASCII characters and leave
// through kExitDoAgain after four of them, for the fast path.
extern const UTF8StateTable kInterchangeValidTable;

}  // namespace utf8_internal

#endif  // PELKO_UTIL_UTF8_INTERNAL_UTF8_VALIDITY_TABLES_H_
