#ifndef PELKO_CLIENT_BASE_LOG_STATEMENT_H_
#define PELKO_CLIENT_BASE_LOG_STATEMENT_H_

#include <sstream>
#include <string>

#include "client/base/location.h"
#include "client/base/log_level.h"

namespace pelko {

// One emitted log statement: collects the streamed message and, when it goes
// out of scope, hands the text to the logger (LogToLogger). Nothing thrown
// while handing it on leaves the destructor: a line that cannot be delivered
// anywhere is dropped.
// Built by PELKO_LOG only after the site's level admitted the statement.
class LogStatement {
 public:
  // Takes the calling execution context's "log:subsystem" local as the tag.
  LogStatement(const Location& location, LogLevel severity);
  LogStatement(const LogStatement&) = delete;
  LogStatement& operator=(const LogStatement&) = delete;
  ~LogStatement();

  // Receives the message; booleans print as "true" and "false".
  std::ostream& stream() { return stream_; }

 private:
  const Location& location_;
  const LogLevel severity_;
  const std::string* const subsystem_;  // null: no tag
  std::ostringstream stream_;
};

}  // namespace pelko

#endif  // PELKO_CLIENT_BASE_LOG_STATEMENT_H_
