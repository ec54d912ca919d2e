#include "invalidations/wtp_notification.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "absl/strings/numbers.h"
#include "absl/strings/str_format.h"
#include "invalidations/kmq_stream_json.h"

namespace pelko::invalidations::internal {
namespace {

// Messages that ask the client to sync with the device management service
// carry this title and are reported under the compliance topic.
constexpr char kComplianceTitle[] = "SYNC_WITH_EMM";
constexpr char kComplianceTopic[] = "/topics/private/compliance";

// The text form of a version, as JsonText gives it, but for real numbers:
// 16 significant digits without trailing zeros, so 41.0 reads as "41".
std::string VersionText(const Json::Value& value) {
  if (value.type() == Json::realValue) {
    return absl::StrFormat("%.16g", value.asDouble());
  }
  return JsonText(value);
}

}  // namespace

std::string NotificationTopic(const Json::Value& data, std::string topic) {
  if (IsJsonString(JsonMember(data, "title"), kComplianceTitle)) {
    return kComplianceTopic;
  }
  return topic;
}

std::optional<std::int64_t> NotificationVersion(const Json::Value& data) {
  std::int64_t version;
  if (!absl::SimpleAtoi(VersionText(JsonMember(data, "version")), &version)) {
    return std::nullopt;
  }
  if (version == std::numeric_limits<std::int64_t>::max()) return version;
  return version + 1;
}

}  // namespace pelko::invalidations::internal
