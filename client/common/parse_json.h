#ifndef PELKO_CLIENT_COMMON_PARSE_JSON_H_
#define PELKO_CLIENT_COMMON_PARSE_JSON_H_

#include <json/value.h>

#include <string>

namespace pelko {

// Reads `text` as one JSON document into `*value` and returns whether it
// parsed. The reader is JsonCpp's lenient one: comments are allowed (and
// kept), any value may be the root, and text after the document is ignored.
// A document nested too deeply to read is a failure. On failure `*value`
// holds whatever was read before the error.
bool ParseJson(const std::string& text, Json::Value* value);

}  // namespace pelko

#endif  // PELKO_CLIENT_COMMON_PARSE_JSON_H_
