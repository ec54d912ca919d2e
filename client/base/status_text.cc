/*
 * Formats a status number as "Status::" plus its name, found through the Status enum descriptor.
 */
#include "client/base/status_text.h"

#include "apps/haldo/dataservice/proto/status.pb.h"

namespace pelko {

std::string StatusText(int status) {
  const auto* value = haldo::ds::Status_descriptor()->FindValueByNumber(status);
  return "Status::" + (value != nullptr ? value->name() : std::string());
}

}  // namespace pelko
