/*
 * Tests ErrnoText against strerror for tabulated numbers, its fallback text for unknown ones, and
 * that errno survives.
 */
#include "base/errno_text.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace base {
namespace {

TEST(ErrnoTextTest, KnownNumbersGiveTheLibraryText) {
  // 134 is the table's last slot; 100000 and -1 fall outside it.
  for (const int number : {0, 2, 13, 134}) {
    EXPECT_EQ(ErrnoText(number), std::strerror(number)) << number;
  }
}

TEST(ErrnoTextTest, UnknownNumbersAreNamedByNumber) {
  EXPECT_EQ(ErrnoText(100000), "Unknown error 100000");
  EXPECT_EQ(ErrnoText(-1), "Unknown error -1");
}

TEST(ErrnoTextTest, LeavesErrnoUnchanged) {
  errno = 9;
  ErrnoText(100000);
  ErrnoText(5);
  EXPECT_EQ(errno, 9);
}

}  // namespace
}  // namespace base
