#ifndef PELKO_BASE_FLAG_ERROR_H_
#define PELKO_BASE_FLAG_ERROR_H_

// Error reports of the flag front: standard error, and for fatal ones the
// failure reason of the logging layer. A report never ends the process.

#include <string>

#include "absl/base/attributes.h"

namespace base {

enum ErrorDisposition {
  kFatalError = 0,  // the caller ends the process or undoes its work
  kPlainError = 1,
};

// printf-style; the text is cut to 254 characters.
void ReportFlagError(ErrorDisposition disposition, const char* format, ...)
    ABSL_PRINTF_ATTRIBUTE(2, 3);
void ReportFlagErrorText(ErrorDisposition disposition, const std::string& text);

}  // namespace base

#endif  // PELKO_BASE_FLAG_ERROR_H_
