#ifndef PELKO_INVALIDATIONS_KMQ_STREAM_JSON_H_
#define PELKO_INVALIDATIONS_KMQ_STREAM_JSON_H_

#include <json/value.h>

#include <string>

#include "absl/strings/string_view.h"
#include "absl/types/span.h"

namespace pelko::invalidations::internal {

// Readings of the stream service's JSON that hold whatever type a value
// turns out to have: JsonCpp throws where a value is indexed or converted
// as a type it is not, and these documents come from the network.

// The member `name` of `value`; null when `value` is not an object or has
// no such member.
const Json::Value& JsonMember(const Json::Value& value, const char* name);

// The members of `value` named `names`, found in one pass over its members,
// where a lookup per name would cost about as much each: `found[i]` becomes
// the member named names[i]. An entry stays as it was where `value` is not
// an object or has no such member. `found` is as long as `names`, and the
// names differ.
void FindJsonMembers(const Json::Value& value,
                     absl::Span<const absl::string_view> names,
                     absl::Span<const Json::Value*> found);

// `value` as text: a string as it is, a number or boolean as JsonCpp
// prints it; empty for null, an array or an object, as for a missing value.
std::string JsonText(const Json::Value& value);

// JsonText into `*text`, reusing its storage.
void AssignJsonText(const Json::Value& value, std::string* text);

// Whether `value` is a string equal to `text`.
bool IsJsonString(const Json::Value& value, absl::string_view text);

}  // namespace pelko::invalidations::internal

#endif  // PELKO_INVALIDATIONS_KMQ_STREAM_JSON_H_
