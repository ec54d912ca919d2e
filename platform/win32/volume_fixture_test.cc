/*
 * Tests VolumeTableFromFixture three ways: a fixture that sets every member, one that relies on
 * defaults, and a table of malformed fixtures, each matched with the reason it must give.
 */
#include "platform/win32/volume_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace pelko::win32 {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Pair;

TEST(VolumeFixtureTest, ReadsEveryMember) {
  std::string reason;
  const std::optional<VolumeTable> table = VolumeTableFromFixture(R"({
    "volumes": [{
      "guid_path": "\\\\?\\Volume{a}\\",
      "mount_paths": ["C:\\", "C:\\mnt\\data\\"],
      "label": "Caf\u00e9",
      "serial_number": 4294967295,
      "max_component_length": 128,
      "flags": 3,
      "file_system": "FAT32",
      "drive_type": 2,
      "total_bytes": 18446744073709551615,
      "free_bytes": 600,
      "available_bytes": 500,
      "failures": {"GetVolumeInformationW": 21, "GetDiskFreeSpaceExW": 5}
    }],
    "enumeration": ["\\\\?\\Volume{a}\\", "\\\\?\\Volume{a}\\", "other"],
    "failures": {"FindNextVolumeW": 1117}
  })",
                                                                  reason);
  ASSERT_TRUE(table) << reason;
  EXPECT_TRUE(table->scripted);
  ASSERT_EQ(table->volumes.size(), 1u);
  const Volume& volume = table->volumes[0];
  EXPECT_EQ(volume.guid_path, u"\\\\?\\Volume{a}\\");
  EXPECT_THAT(volume.mount_paths, ElementsAre(u"C:\\", u"C:\\mnt\\data\\"));
  EXPECT_EQ(volume.label, u"Caf\u00e9");
  EXPECT_EQ(volume.serial_number, 4294967295u);
  EXPECT_EQ(volume.max_component_length, 128u);
  EXPECT_EQ(volume.flags, 3u);
  EXPECT_EQ(volume.file_system, u"FAT32");
  EXPECT_EQ(volume.drive_type, DRIVE_REMOVABLE);
  EXPECT_EQ(volume.total_bytes, 18446744073709551615ull);
  EXPECT_EQ(volume.free_bytes, 600u);
  EXPECT_EQ(volume.available_bytes, 500u);
  // The expected pairs are in name order, not fixture order, because that is the order
  // ScriptedFailures iterates in.
  EXPECT_THAT(volume.failures, ElementsAre(Pair("GetDiskFreeSpaceExW", 5u),
                                           Pair("GetVolumeInformationW", 21u)));
  // The repeated name and "other", which matches no volume, are both kept as given.
  EXPECT_THAT(table->enumeration, ElementsAre(u"\\\\?\\Volume{a}\\",
                                              u"\\\\?\\Volume{a}\\", u"other"));
  EXPECT_THAT(table->failures, ElementsAre(Pair("FindNextVolumeW", 1117u)));
}

TEST(VolumeFixtureTest, FillsInDefaultsAndEnumeratesEachVolumeOnce) {
  std::string reason;
  const std::optional<VolumeTable> table = VolumeTableFromFixture(
      R"({"volumes": [{"guid_path": "a"}, {"guid_path": "b"}]})", reason);
  ASSERT_TRUE(table) << reason;
  const Volume& volume = table->volumes[0];
  EXPECT_TRUE(volume.mount_paths.empty());
  EXPECT_EQ(volume.label, u"");
  EXPECT_EQ(volume.serial_number, 0u);
  EXPECT_EQ(volume.max_component_length, 255u);
  // The default flags are 6, these two bits together.
  EXPECT_EQ(volume.flags, FILE_CASE_PRESERVED_NAMES | FILE_UNICODE_ON_DISK);
  EXPECT_EQ(volume.file_system, u"NTFS");
  EXPECT_EQ(volume.drive_type, DRIVE_FIXED);
  EXPECT_EQ(volume.total_bytes, 0u);
  EXPECT_TRUE(volume.failures.empty());
  EXPECT_THAT(table->enumeration, ElementsAre(u"a", u"b"));
  EXPECT_TRUE(table->failures.empty());

  // An empty object is valid. With no volumes, the derived enumeration is empty too.
  const std::optional<VolumeTable> empty = VolumeTableFromFixture("{}", reason);
  ASSERT_TRUE(empty) << reason;
  EXPECT_TRUE(empty->volumes.empty());
  EXPECT_TRUE(empty->enumeration.empty());
}

TEST(VolumeFixtureTest, SaysWhereAFixtureIsMalformed) {
  // drive_type 4294967296 is one past the 32-bit range. A digit string such as "21" is still not a
  // number. Top-level "failures" accepts only the enumeration functions, so a per-volume name
  // there counts as unknown.
  const struct {
    std::string json;
    std::string reason;
  } cases[] = {
      {"not json", "not JSON"},
      {R"({"a": 1, "a": 2})", "not JSON"},
      {"[]", "fixture is not an object"},
      {R"({"volume": []})", R"(fixture has unknown member "volume")"},
      {R"({"volumes": {}})", "fixture.volumes is not an array"},
      {R"({"enumeration": "a"})", "fixture.enumeration is not an array"},
      {R"({"volumes": [1]})", "fixture.volumes[0] is not an object"},
      {R"({"volumes": [{}]})", R"(fixture.volumes[0] lacks "guid_path")"},
      {R"({"volumes": [{"guid_path": 1}]})",
       "fixture.volumes[0].guid_path is not a string"},
      {R"({"volumes": [{"guid_path": "a", "mount_paths": ["C:\\", 3]}]})",
       "fixture.volumes[0].mount_paths[1] is not a string"},
      {R"({"volumes": [{"guid_path": "a", "serial_number": -1}]})",
       "fixture.volumes[0].serial_number is not a 32-bit unsigned number"},
      {R"({"volumes": [{"guid_path": "a", "drive_type": 4294967296}]})",
       "fixture.volumes[0].drive_type is not a 32-bit unsigned number"},
      {R"({"volumes": [{"guid_path": "a", "free_bytes": -1}]})",
       "fixture.volumes[0].free_bytes is not a 64-bit unsigned number"},
      {R"({"volumes": [{"guid_path": "a", "failures": {"GetDriveTypeW": 1}}]})",
       R"(fixture.volumes[0].failures has unknown member "GetDriveTypeW")"},
      {R"({"failures": {"GetVolumeInformationW": 1}})",
       R"(fixture.failures has unknown member "GetVolumeInformationW")"},
      {R"({"failures": {"FindFirstVolumeW": "21"}})",
       "fixture.failures.FindFirstVolumeW is not a 32-bit unsigned number"},
  };
  for (const auto& c : cases) {
    std::string reason;
    EXPECT_FALSE(VolumeTableFromFixture(c.json, reason)) << c.json;
    // Reasons are matched as substrings, so "not JSON" matches whatever parser text follows it.
    EXPECT_THAT(reason, HasSubstr(c.reason)) << c.json;
  }
}

}  // namespace
}  // namespace pelko::win32
