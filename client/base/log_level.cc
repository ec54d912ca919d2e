#include "client/base/log_level.h"

namespace pelko {

absl::string_view LogLevelName(std::int32_t level) {
  switch (level) {
    case 0:
      return "FINE";
    case 1:
      return "INFO";
    case 2:
      return "ERROR";
    case 3:
      return "NONE";
    case 4:
      return "UNASSIGNED";
    default:
      return "";
  }
}

}  // namespace pelko
