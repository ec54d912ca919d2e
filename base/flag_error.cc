/*
 * Writes flag error text to standard error and hands fatal reports to NoteFailureReason.
 * ReportFlagError first formats printf-style into a 255-byte buffer, so longer messages are cut to
 * 254 characters.
 */
#include "base/flag_error.h"

#include <cstdarg>
#include <cstdio>
#include <string_view>

#include "base/log_message.h"

namespace base {
namespace {

constexpr std::size_t kMaxReportLength = 255;  // with the terminating NUL

}  // namespace

void ReportFlagError(ErrorDisposition disposition, const char* format, ...) {
  char text[kMaxReportLength];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  ReportFlagErrorText(disposition, text);
}

void ReportFlagErrorText(ErrorDisposition disposition,
                         const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  if (disposition == kFatalError) {
    NoteFailureReason(std::string_view(text).substr(0, kMaxReportLength));
  }
  std::fflush(stderr);
}

}  // namespace base
