/*
 * Tests that an unset holder and one assigned an empty view compare equal yet differ in is_null.
 * Also tests that copies are independent, that reset clears the value, and that self-assignment
 * keeps either state.
 */
#include "strings/nullable_string.h"

#include <gtest/gtest.h>

namespace {

TEST(NullableStringTest, NoStringStandsForTheEmptyString) {
  NullableString unset;
  NullableString empty;
  empty = std::string_view();
  EXPECT_TRUE(unset.is_null());
  EXPECT_FALSE(empty.is_null());
  EXPECT_EQ(unset, empty);
  // An unset holder returns the very object that EmptyString gives, not a copy of it.
  EXPECT_EQ(&unset.value(), &NullableString::EmptyString());
}

TEST(NullableStringTest, CopiesAndResets) {
  NullableString a;
  a = "text";
  NullableString b(a);
  EXPECT_EQ(b.value(), "text");
  EXPECT_EQ(a, b);
  a = "other";
  EXPECT_NE(a, b);
  EXPECT_EQ(b.value(), "text");

  const NullableString unset;
  b = unset;
  EXPECT_TRUE(b.is_null());
  const NullableString& same_b = b;
  b = same_b;  // self-assignment keeps the value
  EXPECT_TRUE(b.is_null());
  const NullableString& same_a = a;
  a = same_a;
  EXPECT_EQ(a.value(), "other");
  a.reset();
  EXPECT_TRUE(a.is_null());
}

}  // namespace
