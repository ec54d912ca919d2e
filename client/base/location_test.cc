/*
 * Tests Location's text form and that PELKO_HERE and PELKO_HERE_IN_FILE record the expanding
 * site's function, base file name and line.
 */
#include "client/base/location.h"

#include <gtest/gtest.h>

namespace pelko {
namespace {

TEST(LocationTest, ToStringJoinsFileLineAndFunction) {
  EXPECT_EQ((Location{"Run", "a", 7}.ToString()), "a:7:Run");
  EXPECT_EQ((Location{"Run", "a", -3}.ToString()), "a:-3:Run");
  EXPECT_EQ((Location{nullptr, "a", 0}.ToString()), "a:0:");
}

TEST(LocationTest, ToStringIsEmptyWithoutAFile) {
  EXPECT_EQ((Location{"Run", nullptr, 7}.ToString()), "");
}

TEST(LocationTest, HereNamesTheFunctionTheBaseFileAndTheLine) {
  // The macro expands on the next line, whose number it records.
  const int line = __LINE__ + 1;
  const Location& here = PELKO_HERE;
  // __func__ is the method gtest generates for the test body.
  EXPECT_STREQ(here.function_name, "TestBody");
  EXPECT_STREQ(here.file_name, "location_test.cc");
  EXPECT_EQ(here.line, line);
}

TEST(LocationTest, HereInFileNamesTheGivenFileWithThisLineAndFunction) {
  const int line = __LINE__ + 1;
  // Both '/' and '\' separators are cut off.
  const Location& here = PELKO_HERE_IN_FILE("a/b\\kmq_stream.cc");
  EXPECT_STREQ(here.function_name, "TestBody");
  EXPECT_STREQ(here.file_name, "kmq_stream.cc");
  EXPECT_EQ(here.line, line);
}

TEST(LocationTest, HereIsOneRecordPerSite) {
  const Location* first = nullptr;
  // One expansion run twice returns the same static record.
  for (int i = 0; i < 2; ++i) {
    const Location& here = PELKO_HERE;
    if (first == nullptr) first = &here;
    EXPECT_EQ(&here, first);
  }
}

}  // namespace
}  // namespace pelko
