#ifndef PELKO_CLIENT_COMMON_PARSE_JSON_H_
#define PELKO_CLIENT_COMMON_PARSE_JSON_H_

#include <json/reader.h>
#include <json/value.h>

#include <string>

#include "absl/strings/string_view.h"

namespace pelko {

// Reads `text` as one JSON document into `*value` and returns whether it
// parsed. The reader is JsonCpp's lenient one: comments are allowed (and
// kept), any value may be the root, and text after the document is ignored.
// A document nested too deeply to read is a failure. On failure `*value`
// holds whatever was read before the error.
bool ParseJson(const std::string& text, Json::Value* value);

// ParseJson for a caller that reads one document after another, such as a
// stream: it keeps the reader, with its storage, from one call to the next,
// and reads `text` where it lies.
class JsonParser {
 public:
  JsonParser() = default;
  JsonParser(const JsonParser&) = delete;
  JsonParser& operator=(const JsonParser&) = delete;

  bool Parse(absl::string_view text, Json::Value* value);

 private:
  Json::Reader reader_;
};

}  // namespace pelko

#endif  // PELKO_CLIENT_COMMON_PARSE_JSON_H_
