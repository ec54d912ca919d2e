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
  LogToLogger(severity_, location_, subsystem_, stream_.str());
}

}  // namespace pelko
