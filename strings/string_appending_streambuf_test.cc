/*
 * Checks that text formatted through an ostream over the buffer lands after the string's earlier
 * contents and that the stream stays good.
 */
#include "strings/string_appending_streambuf.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

TEST(StringAppendingStreambufTest, AppendsEverythingWritten) {
  std::string text = "was:";
  StringAppendingStreambuf buffer(&text);
  std::ostream stream(&buffer);
  stream << "n=" << 3 << ' ' << std::string(100, 'x');
  stream.put('!');
  EXPECT_EQ(text, "was:n=3 " + std::string(100, 'x') + "!");
  EXPECT_TRUE(stream.good());
}

}  // namespace
