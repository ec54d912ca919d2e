/*
 * Runs RedactJsonMemberValues with the name "token" on each case's text and expects the case's
 * redacted text. The cases cover escaped quotes and backslashes inside a string, blanks and a line
 * feed around the colon, literals, containers with brackets inside strings, repeated members in an
 * array, and empty and null values that stay. They also cover "token" appearing as a value or
 * inside a longer key, and replies cut off mid-value.
 */
#include "invalidations/secret_redaction.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace pelko::invalidations::internal {
namespace {

struct RedactionCase {
  std::string text;
  std::string redacted;
};

// Prints only the input, so a failing case is named by the text it started from.
void PrintTo(const RedactionCase& c, std::ostream* os) {
  *os << testing::PrintToString(c.text);
}

class RedactJsonMemberValuesTest
    : public testing::TestWithParam<RedactionCase> {};

TEST_P(RedactJsonMemberValuesTest, HidesTheMembersValuesOnly) {
  EXPECT_EQ(RedactJsonMemberValues(GetParam().text, "token"),
            GetParam().redacted);
}

// In the truncated cases, a string cut before its closing quote and an array cut before its
// bracket are hidden to the end, while a colon with nothing after it leaves the text as it was.
INSTANTIATE_TEST_SUITE_P(
    Texts, RedactJsonMemberValuesTest,
    testing::Values(
        RedactionCase{"", ""}, RedactionCase{"no token here", "no token here"},
        RedactionCase{R"({"token": "abc", "ttl": 3})",
                      R"({"token": "<Redacted>", "ttl": 3})"},
        RedactionCase{R"({"token":"a\"b\\","x":1})",
                      R"({"token":"<Redacted>","x":1})"},
        RedactionCase{R"({ "token" :
  42 })",
                      R"({ "token" :
  <Redacted> })"},
        RedactionCase{R"({"token":true})", R"({"token":<Redacted>})"},
        RedactionCase{R"({"token":["a",{"b":"]"}],"x":"y"})",
                      R"({"token":<Redacted>,"x":"y"})"},
        RedactionCase{R"({"token":{"value":"a"}})", R"({"token":<Redacted>})"},
        RedactionCase{R"([{"token":"a"},{"token":"b"}])",
                      R"([{"token":"<Redacted>"},{"token":"<Redacted>"}])"},
        // Nothing to hide.
        RedactionCase{R"({"token":"","x":null})", R"({"token":"","x":null})"},
        RedactionCase{R"({"token":null})", R"({"token":null})"},
        // A "token" that is not a key.
        RedactionCase{R"({"kind":"token","token_x":"a"})",
                      R"({"kind":"token","token_x":"a"})"},
        // Malformed replies hide everything up to where the value would end.
        RedactionCase{R"({"token": "abc)", R"({"token": "<Redacted>)"},
        RedactionCase{R"({"token": ["abc", )", R"({"token": <Redacted>)"},
        RedactionCase{R"({"token": )", R"({"token": )"}));

}  // namespace
}  // namespace pelko::invalidations::internal
