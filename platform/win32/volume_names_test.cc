/*
 * Tests the GUID-path recogniser on valid and near-miss paths, the GUID paths made for devices,
 * how serials are derived, and path keys.
 */
#include "platform/win32/volume_names.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/win32/wide_text.h"

namespace pelko::win32 {
namespace {

// Each false case breaks one rule: a missing final backslash, a short or over-long last group, a
// non-hex digit, a missing dash, empty braces, or a different prefix.
TEST(VolumeNamesTest, RecognisesVolumeGuidPaths) {
  const struct {
    std::u16string path;
    bool is_guid_path;
  } cases[] = {
      {u"\\\\?\\Volume{0b3b4ab5-6d04-4c63-9a8e-a1c7c2d3e4f5}\\", true},
      {u"\\\\?\\Volume{0B3B4AB5-6D04-4C63-9A8E-A1C7C2D3E4F5}\\", true},
      {u"\\\\?\\Volume{0b3b4ab5-6d04-4c63-9a8e-a1c7c2d3e4f5}", false},
      {u"\\\\?\\Volume{0b3b4ab5-6d04-4c63-9a8e-a1c7c2d3e4f}\\", false},
      {u"\\\\?\\Volume{0b3b4ab5-6d04-4c63-9a8e-a1c7c2d3e4fg}\\", false},
      {u"\\\\?\\Volume{0b3b4ab56d04-4c63-9a8e-a1c7c2d3e4f5a}\\", false},
      {u"\\\\?\\Volume{}\\", false},
      {u"\\\\.\\Volume{0b3b4ab5-6d04-4c63-9a8e-a1c7c2d3e4f5}\\", false},
      {u"C:\\", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsVolumeGuidPath(c.path), c.is_guid_path) << Utf8FromWide(c.path);
  }
}

TEST(VolumeNamesTest, GivesEachDeviceItsOwnStableGuidPath) {
  std::set<std::u16string> paths;
  for (std::uint64_t device :
       {0ull, 1ull, 2ull, 0x801ull, 0xFE00ull, 0x1'0000'0001ull, ~0ull}) {
    const std::u16string path = VolumeGuidPathForDevice(device);
    EXPECT_TRUE(IsVolumeGuidPath(path)) << Utf8FromWide(path);
    // A second call must give the same path, because the path depends only on the device number.
    EXPECT_EQ(path, VolumeGuidPathForDevice(device));
    // Generated digits are lower case only.
    EXPECT_EQ(path.find_first_of(u"ABCDEF"), std::u16string::npos);
    paths.insert(path);
  }
  EXPECT_EQ(paths.size(), 7u);
}

TEST(VolumeNamesTest, SerialIsTheDeviceNumberWhenItFits) {
  EXPECT_EQ(VolumeSerialForDevice(0xFE01), 0xFE01u);
  EXPECT_EQ(VolumeSerialForDevice(0xFFFFFFFF), 0xFFFFFFFFu);
  // Only the two 32-bit halves are XORed: 0x12 ^ 0x34 = 0x26.
  EXPECT_EQ(VolumeSerialForDevice(0x0000'0012'0000'0034), 0x26u);
}

TEST(VolumeNamesTest, KeysCompareAsWindowsComparesPaths) {
  EXPECT_EQ(WindowsPathKey(u"c:/Mnt/data/"), u"C:\\MNT\\DATA\\");
  EXPECT_EQ(WindowsPathKey(u"\\\\?\\c:\\x"), WindowsPathKey(u"C:\\X"));
  // A volume GUID path keeps its "\\?\" prefix because no drive colon follows it; only its letters
  // are upper-cased.
  EXPECT_EQ(WindowsPathKey(u"\\\\?\\Volume{ab}\\"), u"\\\\?\\VOLUME{AB}\\");
  EXPECT_EQ(WindowsPathKey(u"\u00e9"), u"\u00e9");  // ASCII only
}

}  // namespace
}  // namespace pelko::win32
