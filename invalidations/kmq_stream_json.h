#ifndef PELKO_INVALIDATIONS_KMQ_STREAM_JSON_H_
#define PELKO_INVALIDATIONS_KMQ_STREAM_JSON_H_

#include <json/value.h>

#include <string>

#include "absl/strings/string_view.h"

namespace pelko::invalidations::internal {

// Readings of the stream service's JSON that hold whatever type a value
// turns out to have: JsonCpp throws where a value is indexed or converted
// as a type it is not, and these documents come from the network.

// The member `name` of `value`; null when `value` is not an object or has
// no such member.
const Json::Value& JsonMember(const Json::Value& value, const char* name);

// `value` as text: a string as it is, a number or boolean as JsonCpp
// prints it; empty for null, an array or an object, as for a missing value.
std::string JsonText(const Json::Value& value);

// Whether `value` is a string equal to `text`.
bool IsJsonString(const Json::Value& value, absl::string_view text);

}  // namespace pelko::invalidations::internal

#endif  // PELKO_INVALIDATIONS_KMQ_STREAM_JSON_H_
