/*
 * Table tests for the narrow and wide path helpers; the wide forms get the same cases widened unit
 * by unit.
 */
#include "platform/win32/shlwapi.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(PathRemoveFileSpecTest, RemovesTheLastComponentAndKeepsRoots) {
  const struct {
    std::string path;
    std::string result;
    BOOL removed;
  } cases[] = {
      {"C:\\a\\b.txt", "C:\\a", TRUE},
      {"C:\\a", "C:\\", TRUE},
      {"C:\\", "C:\\", FALSE},
      {"C:\\a\\", "C:\\a", TRUE},
      {"a\\b", "a", TRUE},
      {"a", "", TRUE},
      {"", "", FALSE},
      {"\\a", "\\", TRUE},
      {"\\", "\\", FALSE},
      {"\\\\?\\C:\\a", "\\\\?\\C:\\", TRUE},
      {"\\\\?\\C:\\", "\\\\?\\C:\\", FALSE},
  };
  for (const auto& c : cases) {
    std::string bytes = c.path;
    EXPECT_EQ(PathRemoveFileSpecA(bytes.data()), c.removed) << c.path;
    EXPECT_EQ(std::string(bytes.c_str()), c.result) << c.path;
    std::u16string wide(c.path.begin(), c.path.end());
    // Widening each char to char16_t is exact here because every case is ASCII.
    PathRemoveFileSpecW(wide.data());
    EXPECT_EQ(std::u16string(wide.c_str()),
              std::u16string(c.result.begin(), c.result.end()));
  }
}

TEST(PathRemoveFileSpecTest, RepeatedItEndsOnAFixedPoint) {
  // "\\server\share\x" ends on "\", since only one leading backslash counts as a root.
  for (std::string path :
       {"C:\\a\\b\\c", "a\\b\\c", "\\\\server\\share\\x", "\\\\?\\C:\\a\\b"}) {
    // The bound of 10 stops a path that never reaches a fixed point. The resize drops the text
    // after the new terminator, so the next call sees only the part that was kept.
    for (int i = 0; i < 10 && PathRemoveFileSpecA(path.data()); ++i) {
      path.resize(std::char_traits<char>::length(path.c_str()));
    }
    std::string again = path;
    // One more removal on the final text must report no change.
    EXPECT_FALSE(PathRemoveFileSpecA(again.data())) << path;
  }
}

TEST(PathFindFileNameTest, FindsTheLastComponent) {
  const struct {
    const char* path;
    const char* name;
  } cases[] = {
      {"C:\\a\\b.txt", "b.txt"},
      {"C:\\a\\", "a\\"},
      {"C:\\", "C:\\"},
      {"C:a", "a"},
      {"a", "a"},
      {"a/b", "b"},
      {"", ""},
  };
  for (const auto& c : cases) {
    // "C:a" shows ':' acting as a separator and "a/b" the forward slash; neither of these splits
    // in PathRemoveFileSpec.
    EXPECT_STREQ(PathFindFileNameA(c.path), c.name) << c.path;
  }
  EXPECT_EQ(std::u16string(PathFindFileNameW(u"C:\\x\\y")), u"y");
}

}  // namespace
