/*
 * Formats a Criticality as class name, colon, then "critical" or "non-critical".
 */
#include "base/criticality.h"

namespace base {
namespace {

const char* TrafficClassName(int traffic_class) {
  switch (traffic_class) {
    case 0:
      return "BEST_EFFORT";
    case 2:
      return "TRANSFER";
    case 4:
      return "USER_FACING";
    case 6:
      return "CONTROL";
    default:
      // Every class but 0, 2, 4 and 6, odd ones included, gets an empty name.
      return "";
  }
}

}  // namespace

std::ostream& operator<<(std::ostream& os, const Criticality& criticality) {
  return os << TrafficClassName(criticality.traffic_class()) << ":"
            << (criticality.is_critical() ? "critical" : "non-critical");
}

}  // namespace base
