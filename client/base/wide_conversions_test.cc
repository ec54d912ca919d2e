/*
 * Tests Narrow and Widen on well-formed, empty and ill-formed text, checking the outputs and,
 * through ScopedLogCapture, the logged lines.
 */
#include "client/base/wide_conversions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "client/base/testing/scoped_log_capture.h"

namespace pelko {
namespace {

using ::testing::IsEmpty;

TEST(WideConversionsTest, RoundTripsWellFormedText) {
  // é and à are one UTF-16 unit but two UTF-8 bytes, and the emoji is a surrogate pair but four
  // bytes, so the two lengths differ.
  const std::u16string wide = u"C:\\d\u00e9j\u00e0\\\U0001F600.txt";
  const std::string utf8 = "C:\\d\xC3\xA9j\xC3\xA0\\\xF0\x9F\x98\x80.txt";
  std::string narrow = "old";
  std::u16string widened = u"old";
  const ScopedLogCapture log;
  EXPECT_TRUE(Narrow(wide, &narrow));
  EXPECT_TRUE(Widen(utf8, &widened));
  EXPECT_EQ(narrow, utf8);
  EXPECT_EQ(widened, wide);
  EXPECT_THAT(log.entries(), IsEmpty());
}

TEST(WideConversionsTest, EmptyInputEmptiesTheOutput) {
  // Outputs start non-empty to show that empty input clears them.
  std::string narrow = "old";
  std::u16string widened = u"old";
  EXPECT_TRUE(Narrow(u"", &narrow));
  EXPECT_TRUE(Widen("", &widened));
  EXPECT_EQ(narrow, "");
  EXPECT_EQ(widened, u"");
}

TEST(WideConversionsTest, LoneSurrogateFailsAndLeavesTheOutput) {
  const ScopedLogCapture log(InstrumentationProvider::kRawRecords);
  // A high surrogate with no low surrogate after it cannot be encoded in UTF-8.
  const std::u16string lone(1, char16_t{0xD800});
  std::string out = "kept";
  EXPECT_FALSE(Narrow(lone, &out));
  EXPECT_EQ(out, "kept");
  const auto entries = log.entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].level, LogLevel::ERROR);
  // HexDump shows each UTF-16 unit; the number is the system error left by the sizing call.
  EXPECT_EQ(entries[0].text, "Failed to narrow: [0xd800] (error: 1113)");
  EXPECT_STREQ(entries[0].location.file_name, "wide_conversions.cc");
  EXPECT_STREQ(entries[0].location.function_name, "Narrow");
}

TEST(WideConversionsTest, TruncatedSequenceFailsAndLeavesTheOutput) {
  const ScopedLogCapture log(InstrumentationProvider::kRawRecords);
  std::u16string out = u"kept";
  // A two-byte lead followed by an ASCII byte instead of a continuation byte.
  EXPECT_FALSE(Widen("\xC3(", &out));
  EXPECT_EQ(out, u"kept");
  const auto entries = log.entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].text, "Failed to widen: [0xc3 0x28] (error: 1113)");
  EXPECT_STREQ(entries[0].location.function_name, "Widen");
}

}  // namespace
}  // namespace pelko
