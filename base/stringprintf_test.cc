/*
 * Tests formatting around the 1024-byte stack buffer and formats the C library rejects. Also tests
 * the 32-bit text conversions with their saturation, wrapping, end pointers and errno rules.
 */
#include "base/stringprintf.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <string>

namespace {

// Lengths on both sides of the stack buffer's 1024 bytes.
TEST(StringAppendFTest, AppendsWholeAroundTheStackBufferSize) {
  for (int length : {0, 1, 1022, 1023, 1024, 1025, 5000}) {
    std::string out = "kept:";
    // "%0*d" pads the 7 with zeros to `length` digits, but widths 0 and 1 still print one digit.
    // The appended text is "x|" plus that, so length 1022 already needs 1024 bytes and takes the
    // second pass.
    StringAppendF(&out, "%s|%0*d", "x", length, 7);
    ASSERT_EQ(out.size(),
              5u + 2u + static_cast<std::size_t>(length > 0 ? length : 1));
    EXPECT_EQ(out.substr(0, 7), "kept:x|");
    EXPECT_EQ(out.back(), '7');
  }
}

TEST(StringPrintfTest, FormatsAsPrintfDoes) {
  EXPECT_EQ(StringPrintf("%d-%s-%.2f", 42, "ab", 1.5), "42-ab-1.50");
  EXPECT_EQ(StringPrintf("%s", std::string(3000, 'z').c_str()),
            std::string(3000, 'z'));
  EXPECT_EQ(StringPrintf("%s", ""), "");
}

// In the C locale a wide character beyond ASCII cannot be converted: the
// formatter fails, on both passes.
TEST(StringAppendFTest, ARejectedFormatLeavesTheOutputAlone) {
  std::string out = "kept";
  StringAppendF(&out, "%ls", L"\u00e9");
  EXPECT_EQ(out, "kept");
  // Putting 2000 padded characters before the rejected one must still leave `out` unchanged.
  StringAppendF(&out, "%2000s%ls", "", L"\u00e9");
  EXPECT_EQ(out, "kept");
  EXPECT_EQ(StringPrintf("%ls", L"\u00e9"), "");
}

TEST(StrToInt32Test, ReadsAsA32BitStrtol) {
  struct Case {
    const char* text;
    int base;
    std::int32_t value;
    int error;  // errno afterwards, from a preset 0
    std::ptrdiff_t consumed;
  };
  // Base 0 reads "0x1F" as hex 31 and "017" as octal 15. "  -12x" consumes the spaces, sign and
  // digits, which is 5 characters. "abc" consumes none and sets no errno.
  const Case cases[] = {
      {"12", 10, 12, 0, 2},
      {"  -12x", 10, -12, 0, 5},
      {"0x1F", 0, 31, 0, 4},
      {"017", 0, 15, 0, 3},
      {"2147483647", 10, 2147483647, 0, 10},
      {"2147483648", 10, 2147483647, ERANGE, 10},
      {"-2147483649", 10, -2147483647 - 1, ERANGE, 11},
      {"99999999999999999999", 10, 2147483647, ERANGE, 20},
      {"abc", 10, 0, 0, 0},
  };
  for (const Case& c : cases) {
    errno = 0;
    char* end = nullptr;
    EXPECT_EQ(StrToInt32(c.text, &end, c.base), c.value) << c.text;
    EXPECT_EQ(errno, c.error) << c.text;
    EXPECT_EQ(end - c.text, c.consumed) << c.text;
  }
}

TEST(StrToUint32Test, ReadsAsA32BitStrtoul) {
  struct Case {
    const char* text;
    std::uint32_t value;
    int error;
  };
  // "-1" wraps to 4294967295 and "-4294967295" to 1, both without error. A magnitude of 4294967296
  // or more saturates with ERANGE, and "-" reads nothing and gives 0.
  const Case cases[] = {
      {"4294967295", 4294967295u, 0},
      {"4294967296", 4294967295u, ERANGE},
      {"-1", 4294967295u, 0},
      {"-4294967295", 1u, 0},
      {"-4294967296", 4294967295u, ERANGE},
      {"99999999999999999999", 4294967295u, ERANGE},
      {"-", 0u, 0},
  };
  for (const Case& c : cases) {
    errno = 0;
    EXPECT_EQ(StrToUint32(c.text, nullptr, 10), c.value) << c.text;
    EXPECT_EQ(errno, c.error) << c.text;
  }
}

TEST(StrToInt32Test, SuccessLeavesAPresetErrnoAlone) {
  // EINTR stands for any earlier errno: success keeps it, and an overflow replaces it with ERANGE.
  errno = EINTR;
  EXPECT_EQ(StrToInt32("12", nullptr, 10), 12);
  EXPECT_EQ(errno, EINTR);
  errno = EINTR;
  EXPECT_EQ(StrToUint32("12", nullptr, 10), 12u);
  EXPECT_EQ(errno, EINTR);
  errno = EINTR;
  EXPECT_EQ(StrToInt32("2147483648", nullptr, 10), 2147483647);
  EXPECT_EQ(errno, ERANGE);
}

}  // namespace
