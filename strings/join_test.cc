/*
 * Checks which fields get quoted, how quotes and NUL bytes are written, and that a missing or
 * non-empty output is fatal.
 */
#include "strings/join.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

TEST(JoinCsvFieldsTest, QuotesOnlyTheFieldsThatNeedIt) {
  struct Case {
    std::vector<std::string> fields;
    char delimiter;
    std::string line;
  };
  // With ';' as delimiter a comma needs no quotes; the "s" literals keep embedded NUL bytes that a
  // plain C string would cut off.
  const Case cases[] = {
      {{"a", "b c", "x\"y"}, ',', "a,b c,\"x\"\"y\""},
      {{" a", "b ", "\tc", "d\n", "e f"},
       ',',
       "\" a\",\"b \",\"\tc\",\"d\n\",e f"},
      {{"a,b", "c;d"}, ',', "\"a,b\",c;d"},
      {{"a,b", "c;d"}, ';', "a,b;\"c;d\""},
      {{"", "x", ""}, ',', ",x,"},
      {{}, ',', ""},
      {{"\""}, ',', "\"\"\"\""},
      // NUL bytes are data, in quoted and plain fields alike.
      {{"a\0b"s, "\"\0z"s}, ',', "a\0b,\"\"\"\0z\""s},
  };
  for (const Case& c : cases) {
    std::string line;
    JoinCsvFieldsWithDelimiter(c.fields, c.delimiter, &line);
    EXPECT_EQ(line, c.line);
  }
  EXPECT_EQ(JoinCsvFields({"1", "2,3"}), "1,\"2,3\"");
}

TEST(JoinCsvFieldsDeathTest, OutputMustBeGivenAndEmpty) {
  // The expected message starts with the file tag that join.cc passes to its checks.
  EXPECT_DEATH(JoinCsvFields({"a"}, nullptr), "join:.*Check failed: output ");
  std::string full = "x";
  EXPECT_DEATH(JoinCsvFields({"a"}, &full),
               R"(Check failed: output->empty\(\))");
}

}  // namespace
