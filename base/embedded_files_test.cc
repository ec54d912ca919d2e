/*
 * Tests the embedded-file table: one time-zone file, then the all-zero terminator entry.
 */
#include "base/embedded_files.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

TEST(EmbeddedFilesTest, TheTimeZoneFileThenTheEnd) {
  ASSERT_EQ(base::EmbeddedFileCount(), 1u);
  const base::EmbeddedFileToc& zone = base::EmbeddedFiles()[0];
  EXPECT_STREQ(zone.name, "America/Los_Angeles");
  const std::string_view data(reinterpret_cast<const char*>(zone.data),
                              zone.size);
  // Checks the first five and the last 24 bytes of the file's data, not its whole content.
  EXPECT_EQ(data.substr(0, 5), "TZif2");
  EXPECT_EQ(data.substr(data.size() - 24), "\nPST8PDT,M3.2.0,M11.1.0\n");

  const base::EmbeddedFileToc& end = base::EmbeddedFiles()[1];
  EXPECT_EQ(end.name, nullptr);
  EXPECT_EQ(end.data, nullptr);
  EXPECT_EQ(end.size, 0u);
  for (unsigned char byte : end.digest) EXPECT_EQ(byte, 0);
}

}  // namespace
