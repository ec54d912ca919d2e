/*
 * Runs a table of inputs through RedactCredentials and checks both the rewritten text and the
 * count, across single keys, several keys with mixed delimiters, a bare trailing key, case
 * variants and empty input.
 */
#include "client/base/redaction.h"

#include <gtest/gtest.h>

#include <string>

namespace pelko {
namespace {

// One row: the input, the expected result and the expected number of values replaced.
struct RedactionCase {
  const char* text;
  const char* redacted;
  int replaced;
};

class RedactionTest : public ::testing::TestWithParam<RedactionCase> {};

TEST_P(RedactionTest, ReplacesCredentialValues) {
  const RedactionCase& c = GetParam();
  std::string text = c.text;
  EXPECT_EQ(RedactCredentials(&text), c.replaced);
  EXPECT_EQ(text, c.redacted);
}

// In the lowercase header row, [Aa] and [Bb] admit "authorization:bearer", the second group keeps
// the three spaces, and "abc" runs to the end; in the three-key row the tab after "r3" is the
// delimiter and stays.
INSTANTIATE_TEST_SUITE_P(
    Table, RedactionTest,
    ::testing::Values(
        RedactionCase{"client_id=abc&scope=x", "client_id=<Redacted>&scope=x",
                      1},
        RedactionCase{"refresh_token=abc def", "refresh_token=<Redacted> def",
                      1},
        RedactionCase{"Authorization: Bearer abc def",
                      "Authorization: Bearer <Redacted> def", 1},
        RedactionCase{"authorization:bearer   abc",
                      "authorization:bearer   <Redacted>", 1},
        RedactionCase{"POST a?access_token=t1&client_secret=s2 "
                      "resourcekey=r3\tend",
                      "POST a?access_token=<Redacted>&client_secret=<Redacted> "
                      "resourcekey=<Redacted>\tend",
                      3},
        // A key at the end with no value still gets the marker.
        RedactionCase{"url?client_id=", "url?client_id=<Redacted>", 1},
        // Keys are case-sensitive apart from Authorization and Bearer.
        RedactionCase{"ACCESS_TOKEN=abc Client_Id=x AUTHORIZATION: Bearer y",
                      "ACCESS_TOKEN=abc Client_Id=x AUTHORIZATION: Bearer y",
                      0},
        RedactionCase{"nothing to hide", "nothing to hide", 0},
        RedactionCase{"", "", 0}));

}  // namespace
}  // namespace pelko
