/*
 * Checks the equality operators on push auth data: each compared value breaks equality on its own,
 * starting from both an empty and a filled record, while field presence and unknown fields do not.
 * Also checks that copies stay independent and that a move leaves the source empty.
 */
#include "invalidations/wtp_auth_data.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

namespace pelko::invalidations {
namespace {

// Every compared value differs from its default, so changing any one of them must show as
// inequality.
WtpAuthData FilledAuthData() {
  WtpAuthData auth_data;
  auth_data.credentials.set_client_id("client");
  auth_data.credentials.set_security_token("secret");
  auth_data.credentials.set_version_info("v1");
  auth_data.token.set_value("token");
  auth_data.token.set_creation_time_ms(1700000000000);
  return auth_data;
}

TEST(WtpAuthDataTest, DefaultRecordsAreEqual) {
  EXPECT_TRUE(WtpAuthData() == WtpAuthData());
  EXPECT_FALSE(WtpAuthData() != WtpAuthData());
}

struct FieldChange {
  const char* name;
  std::function<void(WtpAuthData*)> change;
};

class WtpAuthDataFieldTest : public testing::TestWithParam<FieldChange> {};

TEST_P(WtpAuthDataFieldTest, ChangingOneValueMakesRecordsUnequal) {
  // Both argument orders of both operators are checked, so a one-sided comparison would fail here.
  for (const WtpAuthData& base : {WtpAuthData(), FilledAuthData()}) {
    WtpAuthData changed = base;
    GetParam().change(&changed);
    EXPECT_FALSE(changed == base);
    EXPECT_TRUE(changed != base);
    EXPECT_FALSE(base == changed);
    EXPECT_TRUE(base != changed);
  }
}

INSTANTIATE_TEST_SUITE_P(
    EachValue, WtpAuthDataFieldTest,
    testing::Values(
        FieldChange{"client_id",
                    [](WtpAuthData* a) { a->credentials.set_client_id("x"); }},
        FieldChange{
            "security_token",
            [](WtpAuthData* a) { a->credentials.set_security_token("x"); }},
        FieldChange{
            "version_info",
            [](WtpAuthData* a) { a->credentials.set_version_info("x"); }},
        FieldChange{"token_value",
                    [](WtpAuthData* a) { a->token.set_value("x"); }},
        FieldChange{"token_creation_time_ms",
                    [](WtpAuthData* a) { a->token.set_creation_time_ms(7); }}),
    [](const testing::TestParamInfo<FieldChange>& info) {
      // The field's name becomes the test's suffix, so a failure names the changed value.
      return std::string(info.param.name);
    });

TEST(WtpAuthDataTest, PresenceIsNotCompared) {
  WtpAuthData explicit_empty;
  explicit_empty.credentials.set_client_id("");
  explicit_empty.credentials.set_version_info("");
  // Values set explicitly to their defaults must equal a record in which they were never set.
  explicit_empty.token.set_creation_time_ms(0);
  EXPECT_TRUE(explicit_empty == WtpAuthData());
}

TEST(WtpAuthDataTest, UnknownFieldsAreNotCompared) {
  WtpAuthData with_unknown = FilledAuthData();
  // Field 9, varint 1: a number the schema does not define.
  ASSERT_TRUE(with_unknown.token.MergeFromString(std::string("\x48\x01", 2)));
  ASSERT_FALSE(with_unknown.token.unknown_fields().empty());
  // The operator reads only known fields, so the extra field leaves the records equal.
  EXPECT_TRUE(with_unknown == FilledAuthData());
}

TEST(WtpAuthDataTest, ValuesCompareByteForByte) {
  WtpAuthData with_nul = FilledAuthData();
  // The trailing NUL makes the value six bytes long; a comparison that stopped at NUL would call
  // it equal.
  with_nul.token.set_value(std::string("token\0", 6));
  EXPECT_TRUE(with_nul != FilledAuthData());
}

TEST(WtpAuthDataTest, CopyIsIndependentOfTheSource) {
  WtpAuthData source = FilledAuthData();
  WtpAuthData copy = source;
  EXPECT_TRUE(copy == source);
  source.token.set_value("changed");
  EXPECT_EQ(copy.token.value(), "token");
}

TEST(WtpAuthDataTest, MoveLeavesTheSourceEmpty) {
  WtpAuthData source = FilledAuthData();
  WtpAuthData target = std::move(source);
  EXPECT_TRUE(target == FilledAuthData());
  EXPECT_TRUE(source == WtpAuthData());  // NOLINT(bugprone-use-after-move)
  // Serialized size also counts fields the operator ignores, so these confirm the moved-from
  // messages are truly empty.
  EXPECT_EQ(source.token.ByteSizeLong(), 0u);
  EXPECT_EQ(source.credentials.ByteSizeLong(), 0u);
}

}  // namespace
}  // namespace pelko::invalidations
