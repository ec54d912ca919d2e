/*
 * Tests the drive mapping: C: defaulting to "/", a process mapping taking precedence over the
 * environment, refusal of bad letters and relative directories, and conversion in both directions.
 * Tests set process mappings and the PELKO_DRIVE_C and PELKO_DRIVE_D variables, and the fixture
 * undoes both after each test so no drive carries over to the next.
 */
#include "platform/win32/drive_mapping.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/win32/wide_text.h"

namespace pelko::win32 {
namespace {

// Leaves every drive as the environment and the default map it.
class DriveMappingTest : public ::testing::Test {
 protected:
  // An empty directory drops a letter's process mapping, so clearing all 26 returns every drive to
  // the environment and the C: default; only the two variables these tests set need unsetting.
  void TearDown() override {
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
      SetDriveDirectory(letter, "");
    }
    unsetenv("PELKO_DRIVE_D");
    unsetenv("PELKO_DRIVE_C");
  }
};

TEST_F(DriveMappingTest, CIsTheRootAndOtherLettersAreUnmapped) {
  // With nothing set, C: is the host root and the letter's case does not matter.
  EXPECT_EQ(DriveDirectory('C'), "/");
  EXPECT_EQ(DriveDirectory('c'), "/");
  // D: has no default and '1' is not a drive letter, so both are unmapped rather than errors.
  EXPECT_EQ(DriveDirectory('D'), std::nullopt);
  EXPECT_EQ(DriveDirectory('1'), std::nullopt);
}

TEST_F(DriveMappingTest, ProcessMappingGoesBeforeTheEnvironment) {
  // The environment value keeps its trailing slash, but DriveDirectory drops it:
  // "/from/environment/" reads back as "/from/environment".
  setenv("PELKO_DRIVE_D", "/from/environment/", 1);
  EXPECT_EQ(DriveDirectory('d'), "/from/environment");
  ASSERT_TRUE(SetDriveDirectory('d', "/in/process/"));
  EXPECT_EQ(DriveDirectory('D'), "/in/process");
  // Dropping the process mapping brings the environment's value back, since the environment is
  // read at each use.
  ASSERT_TRUE(SetDriveDirectory('D', ""));
  EXPECT_EQ(DriveDirectory('D'), "/from/environment");
}

TEST_F(DriveMappingTest, RefusesRelativeDirectoriesAndOtherLetters) {
  EXPECT_FALSE(SetDriveDirectory('D', "relative"));
  EXPECT_FALSE(SetDriveDirectory('-', "/x"));
  // A relative environment value is not taken as a mapping: C: falls back to "/" and D: stays
  // unmapped.
  setenv("PELKO_DRIVE_C", "relative", 1);
  EXPECT_EQ(DriveDirectory('C'), "/");
  EXPECT_EQ(DriveDirectory('D'), std::nullopt);
}

TEST_F(DriveMappingTest, MapsWindowsPathsToHostPaths) {
  ASSERT_TRUE(SetDriveDirectory('D', "/data"));
  const struct {
    std::u16string windows;
    std::optional<std::string> host;
  } cases[] = {
      {u"C:\\", "/"},
      {u"C:", "/"},
      {u"c:\\Users\\me\\", "/Users/me"},
      {u"C:/Users/me", "/Users/me"},
      {u"\\\\?\\C:\\Users", "/Users"},
      {u"C:\\a\\\\.\\b\\..\\c", "/a/c"},
      {u"D:\\..\\..\\etc", "/data/etc"},  // ".." stops at the drive's root
      {u"D:\\caf\u00e9", "/data/caf\xC3\xA9"},
      {u"E:\\", std::nullopt},  // unmapped
      {u"C:relative", std::nullopt},
      {u"relative\\path", std::nullopt},
      {u"\\\\server\\share\\", std::nullopt},
      {u"", std::nullopt},
  };
  // For example "C:\a\\.\b\..\c": the empty and "." components vanish, ".." removes "b", and the
  // result is "/a/c".
  for (const auto& c : cases) {
    EXPECT_EQ(HostPathFromWindows(c.windows), c.host)
        << Utf8FromWide(c.windows);
  }
}

TEST_F(DriveMappingTest, MapsHostPathsThroughTheClosestDrive) {
  // E: and D: hold /data equally closely, so host paths under /data come out through D:, the
  // earlier letter.
  ASSERT_TRUE(SetDriveDirectory('E', "/data"));
  ASSERT_TRUE(SetDriveDirectory('D', "/data"));  // ties go to D:
  ASSERT_TRUE(SetDriveDirectory('F', "/data/deep"));
  // Longer than a string keeps in place: its bytes live on the heap.
  ASSERT_TRUE(SetDriveDirectory('G', "/srv/a/directory/with/a/long/name"));
  const struct {
    std::string host;
    std::u16string windows;
  } cases[] = {
      {"/", u"C:\\"},
      {"/etc/hosts", u"C:\\etc\\hosts"},
      {"/data", u"D:\\"},
      {"/data/x", u"D:\\x"},
      {"/database", u"C:\\database"},  // not inside /data
      {"/data/deep/y", u"F:\\y"},
      {"/srv/a/directory/with/a/long/name/z", u"G:\\z"},
      {"/srv/a/directory/with/a/long/namesake",
       u"C:\\srv\\a\\directory\\with\\a\\long\\namesake"},
  };
  // A drive must hold the path at a component boundary: "/database" is not inside "/data", and
  // ".../namesake" is not inside ".../name", so both fall back to C:.
  for (const auto& c : cases) {
    EXPECT_EQ(WindowsPathFromHost(c.host), c.windows) << c.host;
  }
}

TEST_F(DriveMappingTest, HostPathsOutsideEveryDriveHaveNoWindowsPath) {
  // Moving C: off "/" removes the drive that held every path, so "/etc" has no Windows path.
  ASSERT_TRUE(SetDriveDirectory('C', "/srv/c"));
  EXPECT_EQ(WindowsPathFromHost("/srv/c/x"), u"C:\\x");
  EXPECT_EQ(WindowsPathFromHost("/etc"), std::nullopt);
}

}  // namespace
}  // namespace pelko::win32
