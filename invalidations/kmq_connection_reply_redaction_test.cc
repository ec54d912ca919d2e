/*
 * Checks RedactReplySecrets case by case. Each reply is paired with the exact text that should be
 * logged. The cases cover quoted, numeric, array and object values of "security_token", escaped
 * quotes and brackets inside strings, and a string cut off at the end. They also cover values that
 * are left as they are (null and the empty string), keys that are not members, and "token=" lines
 * with and without line ends.
 */
#include "invalidations/kmq_connection_reply_redaction.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace pelko::invalidations::internal {
namespace {

// One input reply and the text expected back; every byte outside a secret must match.
struct RedactionCase {
  std::string reply;
  std::string logged;
};

// Prints only the reply, so a failing case is named by its input.
void PrintTo(const RedactionCase& c, std::ostream* os) { *os << c.reply; }

class RedactReplySecretsTest : public testing::TestWithParam<RedactionCase> {};

TEST_P(RedactReplySecretsTest, HidesTheSecretsOnly) {
  EXPECT_EQ(RedactReplySecrets(GetParam().reply), GetParam().logged);
}

// A quoted value that never closes is replaced up to the end with no closing quote added, "token="
// with nothing after it stays as it is, and the empty reply comes back empty.
INSTANTIATE_TEST_SUITE_P(
    Replies, RedactReplySecretsTest,
    testing::Values(
        RedactionCase{
            R"({"marlock_id": "1", "security_token": "s3", "v": 2})",
            R"({"marlock_id": "1", "security_token": "<Redacted>", "v": 2})"},
        RedactionCase{R"({"security_token":"a\"b" , "x":"y"})",
                      R"({"security_token":"<Redacted>" , "x":"y"})"},
        RedactionCase{R"({"security_token": 4611686018427387904})",
                      R"({"security_token": <Redacted>})"},
        RedactionCase{R"({"security_token": ["a", "]"], "v": 1})",
                      R"({"security_token": <Redacted>, "v": 1})"},
        RedactionCase{R"({"security_token": {"k": "}"}})",
                      R"({"security_token": <Redacted>})"},
        RedactionCase{R"({"security_token": "cut short)",
                      R"({"security_token": "<Redacted>)"},
        RedactionCase{R"({"security_token": null, "security_token": ""})",
                      R"({"security_token": null, "security_token": ""})"},
        RedactionCase{R"({"security_token" "s"})", R"({"security_token" "s"})"},
        RedactionCase{R"(["security_token", "x"])",
                      R"(["security_token", "x"])"},
        RedactionCase{"token=abc", "token=<Redacted>"},
        RedactionCase{"token=abc\n", "token=<Redacted>\n"},
        RedactionCase{"Error=X\ntoken=a b&c\r\nmore",
                      "Error=X\ntoken=<Redacted>\r\nmore"},
        RedactionCase{"token=", "token="},
        RedactionCase{"Error=PHONE_REGISTRATION_ERROR",
                      "Error=PHONE_REGISTRATION_ERROR"},
        RedactionCase{"", ""}));

}  // namespace
}  // namespace pelko::invalidations::internal
