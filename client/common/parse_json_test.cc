/*
 * Tests ParseJson and JsonParser against JsonCpp's lenient reader: what it accepts and rejects,
 * that comments are kept, that nesting too deep fails instead of throwing, and that a reused
 * parser leaves no trace of earlier documents.
 */
#include "client/common/parse_json.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <json/value.h>

#include <string>
#include <vector>

namespace pelko {
namespace {

using ::testing::ElementsAre;

// Parses `text` alone and expects success; it is the reference for the reused parser's result.
Json::Value ParsedAlone(const std::string& text) {
  Json::Value value;
  EXPECT_TRUE(ParseJson(text, &value)) << text;
  return value;
}

TEST(ParseJsonTest, ReadsADocument) {
  Json::Value value;
  ASSERT_TRUE(
      ParseJson(R"({"token": "abc", "ttl": 60, "tags": [1, 2]})", &value));
  EXPECT_EQ(value["token"].asString(), "abc");
  EXPECT_EQ(value["ttl"].asInt(), 60);
  EXPECT_EQ(value["tags"].size(), 2u);
}

TEST(ParseJsonTest, AcceptsWhatTheLenientReaderAccepts) {
  for (const char* text : {"[]", "\"text\"", "42", "null",
                           "// note\n{\"a\": 1}", "{\"a\": 1} trailing"}) {
    Json::Value value;
    EXPECT_TRUE(ParseJson(text, &value)) << text;
  }
}

TEST(ParseJsonTest, KeepsComments) {
  Json::Value value;
  ASSERT_TRUE(ParseJson("// note\n{\"a\": 1}", &value));
  EXPECT_TRUE(value.hasComment(Json::commentBefore));
}

TEST(ParseJsonTest, RejectsMalformedText) {
  for (const char* text :
       {"", "{", "{\"a\": }", "{'a': 1}", "[1,]x", "{\"a\" 1}"}) {
    Json::Value value;
    EXPECT_FALSE(ParseJson(text, &value)) << text;
  }
}

TEST(ParseJsonTest, RejectsTooDeepNestingWithoutThrowing) {
  // 100000 opening brackets go past the reader's nesting limit, so the reader throws and ParseJson
  // must turn that into false.
  const std::string text = std::string(100000, '[') + std::string(100000, ']');
  Json::Value value;
  EXPECT_FALSE(ParseJson(text, &value));
}

// A parser that failed, even by throwing, reads the next document afresh,
// with nothing left of the last one.
TEST(JsonParserTest, ReadsEachDocumentAfresh) {
  JsonParser parser;
  const std::string too_deep =
      std::string(100000, '[') + std::string(100000, ']');
  // The order matters: an unfinished document, then one that throws, then one with a leading
  // comment, then one without; the last must carry neither the comment nor anything of the
  // failures.
  const std::string texts[] = {"{\"a\": [1", too_deep, "// note\n[\"b\"]",
                               "{\"c\": 3}"};
  std::vector<bool> parsed;
  Json::Value value;
  for (const std::string& text : texts) {
    // Reset before each document, so what remains after the loop comes from the parser alone.
    value = Json::Value();
    parsed.push_back(parser.Parse(text, &value));
  }
  EXPECT_THAT(parsed, ElementsAre(false, false, true, true));
  EXPECT_EQ(value, ParsedAlone("{\"c\": 3}"));
  EXPECT_FALSE(value.hasComment(Json::commentBefore));
}

}  // namespace
}  // namespace pelko
