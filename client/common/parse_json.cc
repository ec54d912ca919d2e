#include "client/common/parse_json.h"

#include <json/reader.h>
#include <json/value.h>

namespace pelko {

bool ParseJson(const std::string& text, Json::Value* value) {
  Json::Reader reader;
  try {
    return reader.parse(text, *value, /*collectComments=*/true);
  } catch (const Json::Exception&) {
    // The reader throws, instead of failing, past its nesting limit; the
    // replies it reads come from the network.
    return false;
  }
}

}  // namespace pelko
