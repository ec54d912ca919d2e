#ifndef PELKO_INVALIDATIONS_TESTING_TRANSPORT_EVENTS_H_
#define PELKO_INVALIDATIONS_TESTING_TRANSPORT_EVENTS_H_

// What a transport's connection reports, noted as text for tests:
//
//   std::vector<std::string> events;
//   ConnectNoting(transport, auth_data, &events);
//   ...
//   EXPECT_THAT(events, ElementsAre("status SUCCESS",
//                                   R"(message m1 /topics/a {"v":"1"})",
//                                   "drain"));

#include <json/value.h>
#include <json/writer.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "absl/strings/str_cat.h"
#include "apps/haldo/dataservice/proto/status.pb.h"
#include "invalidations/wtp_auth_data.h"
#include "invalidations/wtp_implementation.h"

namespace pelko::invalidations::internal {

// Compact JSON text of `value`.
inline std::string CompactJson(const Json::Value& value) {
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  return Json::writeString(builder, value);
}

// Opens `transport`'s connection and returns its cancel flag; each callback
// is noted in `events` as "status <NAME>", "message <id> <topic> <data as
// JSON>", "drain" or "error <NAME>".
inline std::shared_ptr<std::atomic<bool>> ConnectNoting(
    WtpImplementation& transport, const WtpAuthData& auth_data,
    std::vector<std::string>* events) {
  return transport.Connect(
      auth_data,
      [events](haldo::ds::Status status) {
        events->push_back("status " + haldo::ds::Status_Name(status));
      },
      [events](const std::string& message_id, const std::string& topic,
               const Json::Value& data) {
        events->push_back(absl::StrCat("message ", message_id, " ", topic, " ",
                                       CompactJson(data)));
      },
      [events] { events->push_back("drain"); },
      [events](haldo::ds::Status status) {
        events->push_back("error " + haldo::ds::Status_Name(status));
      });
}

}  // namespace pelko::invalidations::internal

#endif  // PELKO_INVALIDATIONS_TESTING_TRANSPORT_EVENTS_H_
