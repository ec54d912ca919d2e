#include "client/base/log_statement.h"

#include "client/base/execution_context.h"
#include "client/base/logger.h"

namespace pelko {

LogStatement::LogStatement(const Location& location, LogLevel severity)
    : location_(location),
      severity_(severity),
      subsystem_(ExecutionContext::GetLocal("log:subsystem")) {
  stream_ << std::boolalpha;
}

LogStatement::~LogStatement() {
  // The flush runs in a destructor, possibly while an exception unwinds the
  // statement, so nothing may leave it. When even the standard-error
  // fallback fails (it allocates to format the line), the line is dropped:
  // the caller goes on without it.
  try {
    LogToLogger(severity_, location_, subsystem_, stream_.str());
  } catch (...) {
  }
}

}  // namespace pelko
