/*
 * Checks NotificationVersion and NotificationTopic against message data parsed from JSON text. The
 * version cases cover text members, other JSON types and data that is not an object, and each case
 * expects one past the integer or none. The topic cases show that only an exact "SYNC_WITH_EMM"
 * title inside an object selects the compliance topic.
 */
#include "invalidations/wtp_notification.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <ostream>
#include <string>

#include "client/common/parse_json.h"

namespace pelko::invalidations::internal {
namespace {

Json::Value Data(const std::string& json) {
  Json::Value data;
  // A parse failure fails the test and names the text, but the value is still returned as
  // ParseJson left it.
  EXPECT_TRUE(ParseJson(json, &data)) << json;
  return data;
}

struct VersionCase {
  std::string data;  // the message data, as JSON
  std::optional<std::int64_t> version;
};

// Failure output shows the case's JSON and not raw struct bytes.
void PrintTo(const VersionCase& c, std::ostream* os) { *os << c.data; }

class NotificationVersionTest : public testing::TestWithParam<VersionCase> {};

TEST_P(NotificationVersionTest, ReportsOnePastTheChangeLogVersion) {
  // Comparing optionals checks both whether a version is present and, when it is, its value.
  EXPECT_EQ(NotificationVersion(Data(GetParam().data)), GetParam().version);
}

// Surrounding white space and one plus sign are accepted. Doubled signs, hex, decimals, inner
// spaces and trailing letters give none. Traces: "-1" gives 0; "-9223372036854775808" parses to
// the minimum and gives minimum + 1; "9223372036854775808" overflows the parse and gives none.
INSTANTIATE_TEST_SUITE_P(
    Texts, NotificationVersionTest,
    testing::Values(
        VersionCase{R"({"version": "41"})", 42},
        VersionCase{R"({"version": " 41 "})", 42},
        VersionCase{R"({"version": "\t41\n"})", 42},
        VersionCase{R"({"version": "+41"})", 42},
        VersionCase{R"({"version": "-1"})", 0},
        VersionCase{R"({"version": "-41"})", -40},
        VersionCase{R"({"version": "0"})", 1},
        VersionCase{R"({"version": ""})", std::nullopt},
        VersionCase{R"({"version": " "})", std::nullopt},
        VersionCase{R"({"version": "41a"})", std::nullopt},
        VersionCase{R"({"version": "4 1"})", std::nullopt},
        VersionCase{R"({"version": "4.1"})", std::nullopt},
        VersionCase{R"({"version": "0x29"})", std::nullopt},
        VersionCase{R"({"version": "++41"})", std::nullopt},
        VersionCase{R"({"version": "12345678901234567890"})", std::nullopt},
        VersionCase{R"({"version": "-9223372036854775808"})",
                    std::numeric_limits<std::int64_t>::min() + 1},
        // No successor: reported as itself rather than wrapping around.
        VersionCase{R"({"version": "9223372036854775807"})",
                    std::numeric_limits<std::int64_t>::max()},
        VersionCase{R"({"version": "9223372036854775808"})", std::nullopt}));

// A real prints with %.16g, so 41.0 reads as "41" and gives 42, while 41.5 and 1e20 do not print
// as integers and give none. 18446744073709551615 exceeds the largest int64 and gives none.
// Booleans, null, arrays and objects read as missing.
INSTANTIATE_TEST_SUITE_P(
    OtherTypes, NotificationVersionTest,
    testing::Values(VersionCase{R"({"version": 41})", 42},
                    VersionCase{R"({"version": -3})", -2},
                    VersionCase{R"({"version": 18446744073709551615})",
                                std::nullopt},
                    VersionCase{R"({"version": 41.0})", 42},
                    VersionCase{R"({"version": 41.5})", std::nullopt},
                    VersionCase{R"({"version": 1e20})", std::nullopt},
                    VersionCase{R"({"version": true})", std::nullopt},
                    VersionCase{R"({"version": null})", std::nullopt},
                    VersionCase{R"({"version": [41]})", std::nullopt},
                    VersionCase{R"({"version": {"v": 41}})", std::nullopt}));

// Member names are case-sensitive, and data that is not an object reads as having no "version".
INSTANTIATE_TEST_SUITE_P(Shapes, NotificationVersionTest,
                         testing::Values(VersionCase{R"({})", std::nullopt},
                                         VersionCase{R"({"Version": "41"})",
                                                     std::nullopt},
                                         VersionCase{R"(null)", std::nullopt},
                                         VersionCase{R"(["41"])", std::nullopt},
                                         VersionCase{R"("41")", std::nullopt},
                                         VersionCase{R"(41)", std::nullopt}));

// The compliance topic replaces whatever topic the transport gave, even an empty one.
TEST(NotificationTopicTest, ComplianceTitleSelectsTheComplianceTopic) {
  EXPECT_EQ(NotificationTopic(Data(R"({"title": "SYNC_WITH_EMM"})"), "sender"),
            "/topics/private/compliance");
  EXPECT_EQ(NotificationTopic(Data(R"({"title": "SYNC_WITH_EMM"})"), ""),
            "/topics/private/compliance");
}

// The title must match exactly in case and spacing, be a text, and sit under the lower-case key of
// an object. Otherwise the given topic is kept.
TEST(NotificationTopicTest, OtherDataKeepsTheTransportsTopic) {
  for (const char* json :
       {R"({"title": "sync_with_emm"})", R"({"title": "SYNC_WITH_EMM "})",
        R"({"title": ["SYNC_WITH_EMM"]})", R"({"Title": "SYNC_WITH_EMM"})",
        R"({})", R"(null)", R"(["SYNC_WITH_EMM"])", R"("SYNC_WITH_EMM")",
        R"(7)"}) {
    EXPECT_EQ(NotificationTopic(Data(json), "sender"), "sender") << json;
  }
}

}  // namespace
}  // namespace pelko::invalidations::internal
