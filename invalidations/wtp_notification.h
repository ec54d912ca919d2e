#ifndef PELKO_INVALIDATIONS_WTP_NOTIFICATION_H_
#define PELKO_INVALIDATIONS_WTP_NOTIFICATION_H_

#include <json/value.h>

#include <cstdint>
#include <optional>
#include <string>

namespace pelko::invalidations::internal {

// What the push channel reads from the data of a received message. The data
// is normally an object of texts, null when the message carries none; a
// value of any other shape reads as if it had no members, and a member of
// an unexpected type reads as missing.

// The topic to report for a message that the transport delivered under
// `topic`: "/topics/private/compliance" when the data's "title" is the text
// "SYNC_WITH_EMM", else `topic` unchanged.
std::string NotificationTopic(const Json::Value& data, std::string topic);

// The change-log version to report: one past the version that the data's
// "version" member holds as a decimal integer (a text, with ASCII white space
// around it and one sign allowed, or a JSON number that prints as one). None
// when the member is missing or holds no such integer. The largest 64-bit
// version is reported as itself, having no successor.
std::optional<std::int64_t> NotificationVersion(const Json::Value& data);

}  // namespace pelko::invalidations::internal

#endif  // PELKO_INVALIDATIONS_WTP_NOTIFICATION_H_
