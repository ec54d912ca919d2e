/*
 * Reads members and text out of JsonCpp values of any type without indexing or converting a value
 * as a type it is not. Network JSON of an unexpected shape therefore yields null or empty results
 * instead of a throw.
 */
#include "invalidations/kmq_stream_json.h"

#include <cstddef>

namespace pelko::invalidations::internal {

// The object check comes first because indexing a non-object by name throws; anything else yields
// the shared null value.
const Json::Value& JsonMember(const Json::Value& value, const char* name) {
  if (!value.isObject()) return Json::Value::nullSingleton();
  return value[name];
}

void FindJsonMembers(const Json::Value& value,
                     absl::Span<const absl::string_view> names,
                     absl::Span<const Json::Value*> found) {
  // A non-object leaves every entry of found untouched, so callers fill it beforehand.
  if (!value.isObject()) return;
  for (auto member = value.begin(), end = value.end(); member != end;
       ++member) {
    const char* name_end = nullptr;
    // memberName with an end pointer gives the name's bytes together with their length, so the
    // comparison covers the whole name.
    const char* name_begin = member.memberName(&name_end);
    const absl::string_view name(name_begin,
                                 static_cast<size_t>(name_end - name_begin));
    for (size_t i = 0; i < names.size(); ++i) {
      if (names[i] == name) {
        found[i] = &*member;
        break;  // the names differ
      }
    }
  }
}

std::string JsonText(const Json::Value& value) {
  std::string text;
  AssignJsonText(value, &text);
  return text;
}

void AssignJsonText(const Json::Value& value, std::string* text) {
  const char* begin = nullptr;
  const char* end = nullptr;
  // getString succeeds only for strings and gives their raw bytes. Arrays and objects become
  // empty, since asString would throw for them. Numbers, booleans and null go through asString, so
  // 12 gives "12", true gives "true" and null gives "".
  if (value.getString(&begin, &end)) {
    text->assign(begin, end);
  } else if (value.isArray() || value.isObject()) {
    text->clear();
  } else {
    *text = value.asString();
  }
}

bool IsJsonString(const Json::Value& value, absl::string_view text) {
  const char* begin = nullptr;
  const char* end = nullptr;
  // Compares the raw bytes, so a non-string, even an array holding the same text, is false.
  return value.getString(&begin, &end) &&
         absl::string_view(begin, static_cast<size_t>(end - begin)) == text;
}

}  // namespace pelko::invalidations::internal
