/*
 * Tests StatusText against the generated Status enum and pins down facts about that enum. Its
 * numbers are exactly 1 to 257, its declaration order differs from numeric order, and an
 * ExtendedStatus's unset status reads GENERIC_ERROR.
 */
#include "client/base/status_text.h"

#include <gtest/gtest.h>

#include "apps/haldo/dataservice/proto/status.pb.h"

namespace pelko {
namespace {

TEST(StatusTextTest, NamesTheValue) {
  EXPECT_EQ(StatusText(haldo::ds::GENERIC_ERROR), "Status::GENERIC_ERROR");
  EXPECT_EQ(StatusText(haldo::ds::SUCCESS), "Status::SUCCESS");
  EXPECT_EQ(StatusText(haldo::ds::ITEM_UPLOAD_CANCELED),
            "Status::ITEM_UPLOAD_CANCELED");
  EXPECT_EQ(StatusText(257), "Status::FORBIDDEN_UPLOAD_PATH");
}

TEST(StatusTextTest, NumberOutsideTheEnumerationGivesThePrefixAlone) {
  // These three numbers sit just outside the 1 to 257 range checked below.
  for (int number : {0, 258, -1}) {
    EXPECT_EQ(StatusText(number), "Status::") << number;
  }
}

TEST(StatusTest, HasTheNumbersOneTo257EachOnceAndNoZero) {
  const auto* status = haldo::ds::Status_descriptor();
  EXPECT_EQ(status->value_count(), 257);
  for (int number = 1; number <= 257; ++number) {
    EXPECT_NE(status->FindValueByNumber(number), nullptr) << number;
  }
  EXPECT_FALSE(haldo::ds::Status_IsValid(0));
  EXPECT_FALSE(haldo::ds::Status_IsValid(258));
  for (int number : {1, 126, 244, 257}) {
    EXPECT_TRUE(haldo::ds::Status_IsValid(number)) << number;
  }
}

// Declaration index and number differ, for example index 76 holds 190, so lookups must go by
// number and never by position.
TEST(StatusTest, IsDeclaredOutOfNumericOrder) {
  const auto* status = haldo::ds::Status_descriptor();
  // 1 to 76 first, then the late SQLite codes.
  EXPECT_EQ(status->value(75)->number(), 76);
  EXPECT_EQ(status->value(76)->number(), 190);
  EXPECT_EQ(status->value(79)->number(), 126);
  EXPECT_EQ(status->value(status->value_count() - 1)->number(), 257);
}

TEST(StatusTest, UnsetFieldsReadTheirDefaults) {
  haldo::ds::ExtendedStatus extended;
  EXPECT_EQ(extended.status(), haldo::ds::GENERIC_ERROR);
  extended.set_status(haldo::ds::SUCCESS);
  // Clear returns status to its declared default, GENERIC_ERROR, rather than keeping SUCCESS.
  extended.Clear();
  EXPECT_EQ(extended.status(), haldo::ds::GENERIC_ERROR);
}

}  // namespace
}  // namespace pelko
