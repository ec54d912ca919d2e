/*
 * Maps a numeric level to its enumerator's name; values outside 0..4 match no case and fall
 * through to the empty text.
 */
#include "client/base/log_level.h"

namespace pelko {

absl::string_view LogLevelName(std::int32_t level) {
  switch (static_cast<LogLevel>(level)) {
    case LogLevel::FINE:
      return "FINE";
    case LogLevel::INFO:
      return "INFO";
    case LogLevel::ERROR:
      return "ERROR";
    case LogLevel::NONE:
      return "NONE";
    case LogLevel::UNASSIGNED:
      return "UNASSIGNED";
  }
  return "";
}

}  // namespace pelko
