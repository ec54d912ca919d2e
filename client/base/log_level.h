#ifndef PELKO_CLIENT_BASE_LOG_LEVEL_H_
#define PELKO_CLIENT_BASE_LOG_LEVEL_H_

#include <cstdint>

#include "absl/strings/string_view.h"

namespace pelko {

// The severity of a log statement, and the level in force for a source file.
// A statement is emitted when the level of its file is less than or equal to
// its severity.
enum class LogLevel : std::int32_t {
  FINE = 0,        // detailed trace statements
  INFO = 1,        // informational statements; the initial global level
  ERROR = 2,       // failures
  NONE = 3,        // a level only: silences every statement
  UNASSIGNED = 4,  // a level only: follow the global level
};

// "FINE", "INFO", "ERROR", "NONE" or "UNASSIGNED" for 0..4; the empty text
// for any other value.
absl::string_view LogLevelName(std::int32_t level);

// True for the five values above.
constexpr bool IsValidLogLevel(std::int32_t level) {
  return level >= static_cast<std::int32_t>(LogLevel::FINE) &&
         level <= static_cast<std::int32_t>(LogLevel::UNASSIGNED);
}

}  // namespace pelko

#endif  // PELKO_CLIENT_BASE_LOG_LEVEL_H_
