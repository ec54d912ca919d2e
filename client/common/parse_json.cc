#include "client/common/parse_json.h"

#include <json/reader.h>
#include <json/value.h>

namespace pelko {

bool ParseJson(const std::string& text, Json::Value* value) {
  JsonParser parser;
  return parser.Parse(text, value);
}

bool JsonParser::Parse(absl::string_view text, Json::Value* value) {
  try {
    return reader_.parse(text.data(), text.data() + text.size(), *value,
                         /*collectComments=*/true);
  } catch (const Json::Exception&) {
    // The reader throws, instead of failing, past its nesting limit; the
    // replies it reads come from the network.
    return false;
  }
}

}  // namespace pelko
