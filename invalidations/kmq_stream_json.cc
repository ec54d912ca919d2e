#include "invalidations/kmq_stream_json.h"

namespace pelko::invalidations::internal {

const Json::Value& JsonMember(const Json::Value& value, const char* name) {
  if (!value.isObject()) return Json::Value::nullSingleton();
  return value[name];
}

std::string JsonText(const Json::Value& value) {
  if (value.isArray() || value.isObject()) return std::string();
  return value.asString();
}

bool IsJsonString(const Json::Value& value, absl::string_view text) {
  return value.isString() && value.asString() == text;
}

}  // namespace pelko::invalidations::internal
