/*
 * Tests the path helpers with table-driven cases. They cover the long-path limits, Dirname's fixed
 * point and byte fallback, joining, component-boundary stripping and normalized containment. Log
 * capture checks which function reports the fallback from UTF-8.
 */
#include "client/base/file_path.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "client/base/testing/scoped_log_capture.h"

namespace pelko::filesystem {
namespace {

using ::testing::ElementsAre;
using ::testing::StartsWith;

TEST(WidenPathTest, LongPathsGetThePrefixAtTheLimit) {
  const struct {
    std::size_t length;
    int limit;
    bool prefixed;
  } cases[] = {
      {259, kMaxPathLength, false},
      {260, kMaxPathLength, true},
      {247, kMaxDirectoryPathLength, false},
      {248, kMaxDirectoryPathLength, true},
  };
  for (const auto& c : cases) {
    // "C:\" is 3 bytes, so the whole path is exactly `length` bytes long.
    const std::string path = "C:\\" + std::string(c.length - 3, 'a');
    std::u16string wide;
    ASSERT_TRUE(WidenPath(path, &wide, c.limit));
    EXPECT_EQ(wide.substr(0, 4) == u"\\\\?\\", c.prefixed) << c.length;
  }
  // This path is 300 bytes, far over the limit, but it already has the prefix, so the wide form
  // gains no second one and keeps the same length.
  const std::string prefixed = "\\\\?\\C:\\" + std::string(293, 'a');
  std::u16string wide;
  ASSERT_TRUE(WidenPath(prefixed, &wide));
  EXPECT_EQ(wide.size(), prefixed.size());
  EXPECT_FALSE(WidenPath("C:\\\xC3(", &wide));
}

TEST(DirnameTest, RemovesTheLastComponentDownToAFixedPoint) {
  const struct {
    std::string path;
    std::string dirname;
  } cases[] = {
      {"C:\\a\\b", "C:\\a"}, {"C:\\a", "C:\\"}, {"C:\\", "C:\\"},
      {"a\\b", "a"},         {"a", ""},         {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Dirname(c.path), c.dirname) << c.path;
  // The path is 301 bytes, so WidenPath adds the prefix and Dirname returns it still in front.
  EXPECT_THAT(Dirname("C:\\" + std::string(296, 'a') + "\\b"),
              StartsWith("\\\\?\\C:\\aaa"));
}

TEST(DirnameTest, TextThatIsNotUtf8FallsBackToBytes) {
  const ScopedLogCapture log(InstrumentationProvider::kRawRecords);
  // The 0xFF byte cannot be widened, so both calls use the byte variants and still split at the
  // backslash.
  EXPECT_EQ(Dirname("C:\\\xFF\\b"), "C:\\\xFF");
  EXPECT_EQ(Basename("C:\\a\\\xFF"), "\xFF");
  std::vector<std::string> fallbacks;
  for (const auto& entry : log.entries()) {
    if (entry.text ==
        "Unable to process path as UTF-8; falling back to ASCII") {
      // The log records each fallback with the name of the function that wrote it.
      fallbacks.push_back(entry.location.function_name);
    }
  }
  EXPECT_THAT(fallbacks, ElementsAre("Dirname", "Basename"));
}

TEST(BasenameTest, IsTheLastComponent) {
  EXPECT_EQ(Basename("C:\\a\\b.txt"), "b.txt");
  EXPECT_EQ(Basename("b.txt"), "b.txt");
  EXPECT_EQ(Basename("C:\\a\\d\u00e9j\u00e0"), "d\u00e9j\u00e0");
}

TEST(JoinPathTest, JoinsWithOneBackslash) {
  EXPECT_EQ(JoinPath("C:\\a", "b"), "C:\\a\\b");
  EXPECT_EQ(JoinPath("C:\\a\\", "b"), "C:\\a\\b");
  EXPECT_EQ(JoinPath("", "b"), "b");
  EXPECT_EQ(JoinPath(std::vector<std::string>{"a", "", "b"}), "a\\b");
  // A trailing empty part leaves the separator added after "b", so the result ends with a
  // backslash.
  EXPECT_EQ(JoinPath(std::vector<std::string>{"a", "b", ""}), "a\\b\\");
  EXPECT_EQ(JoinPath(std::vector<std::string>{}), "");
}

TEST(RelativePathTest, StripsTheBaseOnlyAtAComponentBoundary) {
  const struct {
    std::string path;
    std::string base;
    std::string relative;
  } cases[] = {
      {"C:\\a\\b", "C:\\a", "b"},   {"C:\\a\\b", "C:\\a\\", "b"},
      {"C:\\a\\b", "C:\\a\\b", ""}, {"C:\\ab", "C:\\a", "C:\\ab"},
      {"D:\\x", "C:\\a", "D:\\x"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RelativePath(c.path, c.base), c.relative) << c.path;
  }
}

TEST(AddTrailingSeparatorTest, AddsOneUnlessPresent) {
  for (const auto& [path, result] :
       std::vector<std::pair<std::string, std::string>>{
           {"", "\\"}, {"C:\\a", "C:\\a\\"}, {"C:\\a\\", "C:\\a\\"}}) {
    std::string text = path;
    AddTrailingSeparator(&text);
    EXPECT_EQ(text, result);
  }
}

TEST(IsPathInDirTest, IsTheDirectoryOrBelowIt) {
  const struct {
    std::string dir;
    std::string path;
    bool inside;
  } cases[] = {
      {"C:\\a", "C:\\a\\b", true},
      {"C:\\a", "C:\\a", true},
      {"C:\\a\\", "C:\\a", true},
      {"C:\\a", "C:\\ab", false},
      {"C:\\a", "c:\\a\\b", false},
      // Climbing out with "..", or in place with ".".
      {"C:\\a", "C:\\a\\..\\b", false},
      {"C:\\a", "C:\\a\\..\\a\\b", true},
      {"C:\\a", "C:\\a\\.\\b", true},
      {"C:\\a\\b\\..", "C:\\a\\c", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsPathInDir(c.dir, c.path), c.inside) << c.dir << " " << c.path;
  }
}

}  // namespace
}  // namespace pelko::filesystem
