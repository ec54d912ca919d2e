/*
 * Tests element formatting for both widths, the zero-terminated count, and the 4096-element cap
 * with its hex remainder.
 */
#include "client/base/hex_dump.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace pelko {
namespace {

using ::testing::EndsWith;
using ::testing::StartsWith;

TEST(HexDumpTest, WritesEachElementWithoutLeadingZeros) {
  // Zero and small bytes print without padding: 0x00 becomes "0x0".
  EXPECT_EQ(HexDump("\xC3\x28\x00\x0F", 4), "[0xc3 0x28 0x0 0xf]");
  const char16_t units[] = {0xD800, 0x41, 0xFFFF};
  EXPECT_EQ(HexDump(units, 3), "[0xd800 0x41 0xffff]");
  EXPECT_EQ(HexDump("", 0), "[]");
}

TEST(HexDumpTest, UpToZeroStopsAtTheFirstZeroElement) {
  // The embedded zero ends the count after two bytes, though the array goes on.
  EXPECT_EQ(HexDump("ab\0c", kUpToZero), "[0x61 0x62]");
  EXPECT_EQ(HexDump(u"a", kUpToZero), "[0x61]");
}

TEST(HexDumpTest, ShowsAtMost4096ElementsAndCountsTheRestInHex) {
  // Each count fills bytes of 0x1, so every shown element is "0x1"; 5000 leaves 904, which is
  // 0x388.
  const struct {
    std::size_t count;
    const char* tail;
  } cases[] = {
      {4096, "0x1]"},
      {4097, "0x1]; 1 more elements not shown."},
      {5000, "0x1]; 388 more elements not shown."},
  };
  for (const auto& c : cases) {
    const std::string bytes(c.count, '\x01');
    const std::string dump = HexDump(bytes.data(), bytes.size());
    EXPECT_THAT(dump, EndsWith(c.tail)) << c.count;
    EXPECT_THAT(dump, StartsWith("[0x1 0x1 ")) << c.count;
    // 4096 elements: "0x1" each, one blank between.
    EXPECT_EQ(dump.find(']'), 1 + 4096 * 4 - 1) << c.count;
  }
}

}  // namespace
}  // namespace pelko
