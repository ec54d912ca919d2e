/*
 * Exhaustive checks of the ASCII helpers over all 256 byte values, each compared with a plain
 * lookup in a string of the expected characters.
 */
#include "strings/internal/ascii.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

using strings_internal::HexDigitValue;
using strings_internal::IsAsciiSpace;
using strings_internal::kAsciiSpaces;

constexpr std::size_t kNotFound = std::string_view::npos;

// Both forms of the set agree on every byte, the upper half (negative
// chars) included.
TEST(AsciiSpaceTest, TestAndSetAgreeOnEveryByte) {
  for (int byte = 0; byte < 256; ++byte) {
    // Casting from int reaches the bytes above 127, which are negative where char is signed.
    const char c = static_cast<char>(byte);
    EXPECT_EQ(IsAsciiSpace(c), kAsciiSpaces.find(c) != kNotFound)
        << "byte " << byte;
  }
}

TEST(HexDigitValueTest, DigitsOfEitherCaseAndNothingElse) {
  constexpr std::string_view kLower = "0123456789abcdef";
  constexpr std::string_view kUpper = "0123456789ABCDEF";
  for (int byte = 0; byte < 256; ++byte) {
    const char c = static_cast<char>(byte);
    std::size_t value = kLower.find(c);
    if (value == kNotFound) value = kUpper.find(c);
    // A digit's index in either string is its value: 'C' sits at index 12.
    const int expected = value == kNotFound ? -1 : static_cast<int>(value);
    EXPECT_EQ(HexDigitValue(c), expected) << "byte " << byte;
  }
}

}  // namespace
