#ifndef PELKO_BASE_ERRNO_TEXT_H_
#define PELKO_BASE_ERRNO_TEXT_H_

#include <string>

namespace base {

// The C library's text for error number `number`; "Unknown error <number>"
// for a number it does not know. Leaves errno unchanged.
std::string ErrnoText(int number);

}  // namespace base

#endif  // PELKO_BASE_ERRNO_TEXT_H_
