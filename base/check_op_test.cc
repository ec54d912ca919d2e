/*
 * Tests how check failures print their operands and when the comparison helpers build a failure
 * text. OperandText writes one value through WriteCheckOpValue, so single operand texts can be
 * compared without the surrounding " vs. " frame.
 */
#include "base/check_op.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <string_view>

namespace base {
namespace {

template <typename T>
std::string OperandText(const T& value) {
  std::ostringstream stream;
  WriteCheckOpValue(stream, value);
  return stream.str();
}

TEST(CheckOpTest, CharOperandsArePrintableOrNamedByValue) {
  EXPECT_EQ(*MakeCheckOpString('a', static_cast<char>(10), "x == y"),
            "x == y ('a' vs. char value 10)");
  // Byte 200 as a plain char is -56, and it is printed by its unsigned value.
  EXPECT_EQ(OperandText(static_cast<char>(-56)), "char value 200");
  EXPECT_EQ(OperandText(static_cast<signed char>(-1)), "signed char value -1");
  EXPECT_EQ(OperandText(static_cast<signed char>('z')), "'z'");
  EXPECT_EQ(OperandText(static_cast<unsigned char>(200)),
            "unsigned char value 200");
  EXPECT_EQ(OperandText(static_cast<unsigned char>(' ')), "' '");
  // 127 is just past the printable range, which ends at 126.
  EXPECT_EQ(OperandText(static_cast<unsigned char>(127)),
            "unsigned char value 127");
}

TEST(CheckOpTest, OtherOperandsFollowTheirStreamText) {
  enum class Color { kRed = 2 };
  const char* null_text = nullptr;
  const int* null_pointer = nullptr;
  const unsigned char bytes[2] = {'a', 'b'};  // no NUL: printed as address
  EXPECT_EQ(OperandText(true), "1");
  EXPECT_EQ(OperandText(-7LL), "-7");
  EXPECT_EQ(OperandText(2.5), "2.5");
  EXPECT_EQ(OperandText(std::string("text")), "text");
  EXPECT_EQ(OperandText(std::string_view("view")), "view");
  EXPECT_EQ(OperandText("literal"), "literal");
  EXPECT_EQ(OperandText(null_text), "(null)");
  EXPECT_EQ(OperandText(null_pointer), "(null)");
  EXPECT_EQ(OperandText(nullptr), "(null)");
  EXPECT_EQ(OperandText(Color::kRed), "2");
  // Only the address prefix is checked, since the address itself changes between runs.
  EXPECT_EQ(OperandText(static_cast<const unsigned char*>(bytes)).substr(0, 2),
            "0x");
}

TEST(CheckOpTest, ComparisonsBuildTheirTextOnlyWhenTheyFail) {
  EXPECT_EQ(CheckEQImpl(3, 3, "v == i"), nullptr);
  EXPECT_EQ(*CheckEQImpl(3, 4, "v == i"), "v == i (3 vs. 4)");
  EXPECT_EQ(CheckLTImpl(1u, 2u, "a < b"), nullptr);
  // 1.5 > 2.5 is false, so the doubles print as the stream writes them.
  EXPECT_EQ(*CheckGTImpl(1.5, 2.5, "a > b"), "a > b (1.5 vs. 2.5)");
  // std::string compares equal to the literal, so != fails and both print as s.
  EXPECT_EQ(*CheckNEImpl(std::string("s"), "s", "a != b"), "a != b (s vs. s)");
}

TEST(CheckOpTest, StringComparisonsTable) {
  // Two null pointers are the same pointer, so CheckStrEq passes and CheckStrNe fails, while null
  // against "" fails equality and prints nothing for the null.
  const char* null_text = nullptr;
  const char* same = "same";
  const struct {
    std::unique_ptr<std::string> result;
    const char* failure;  // null: passes
  } kCases[] = {
      {CheckStrEq(null_text, null_text, "a == b"), nullptr},
      {CheckStrEq(same, same, "a == b"), nullptr},
      {CheckStrEq(null_text, "", "a == b"), "a == b ( vs. )"},
      {CheckStrEq("x", "y", "a == b"), "a == b (x vs. y)"},
      {CheckStrNe("x", "y", "a != b"), nullptr},
      {CheckStrNe(null_text, null_text, "a != b"), "a != b ( vs. )"},
      {CheckStrCaseEq("ABC", "abc", "a == b"), nullptr},
      {CheckStrCaseEq("ABC", null_text, "a == b"), "a == b (ABC vs. )"},
      {CheckStrCaseNe("ABC", "abc", "a != b"), "a != b (ABC vs. abc)"},
      {CheckStrCaseNe("ABC", "abd", "a != b"), nullptr},
  };
  // A null failure means the check must pass; otherwise the exact failure text is required.
  for (const auto& c : kCases) {
    if (c.failure == nullptr) {
      EXPECT_EQ(c.result, nullptr) << *c.result;
    } else {
      ASSERT_NE(c.result, nullptr) << c.failure;
      EXPECT_EQ(*c.result, c.failure);
    }
  }
}

}  // namespace
}  // namespace base
