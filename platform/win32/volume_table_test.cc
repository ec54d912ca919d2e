/*
 * Tests the lookups on a two-volume table in which one mount path nests inside another and both
 * volumes share serial 7. It also checks that the fixture variable picks the table at every call.
 * The fixture tests change the fixture's content or the variable between calls and expect each
 * call to see the change.
 */
#include "platform/win32/volume_table.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/win32/errhandlingapi.h"
#include "platform/win32/testing/scoped_volume_fixture.h"
#include "platform/win32/winerror.h"

namespace pelko::win32 {
namespace {

VolumeTable TwoVolumes() {
  VolumeTable table;
  table.volumes.resize(2);
  table.volumes[0].guid_path = u"\\\\?\\Volume{aaaa}\\";
  table.volumes[0].mount_paths = {u"C:\\", u"E:\\"};
  table.volumes[0].serial_number = 7;
  table.volumes[1].guid_path = u"\\\\?\\Volume{bbbb}\\";
  // Nested under volume 0's "C:\", so Holding must choose the longer mount path.
  table.volumes[1].mount_paths = {u"C:\\mnt\\data\\"};
  // Same serial as volume 0, so WithSerialNumber must pick the first.
  table.volumes[1].serial_number = 7;
  return table;
}

TEST(VolumeTableTest, FindsVolumesByGuidPathAsWindowsComparesNames) {
  const VolumeTable table = TwoVolumes();
  EXPECT_EQ(table.WithGuidPath(u"\\\\?\\volume{BBBB}\\"), &table.volumes[1]);
  // Without the final backslash the key differs, so nothing matches.
  EXPECT_EQ(table.WithGuidPath(u"\\\\?\\Volume{bbbb}"), nullptr);
  EXPECT_EQ(table.WithGuidPath(u"C:\\"), nullptr);
}

TEST(VolumeTableTest, FindsVolumesByMountPath) {
  const VolumeTable table = TwoVolumes();
  EXPECT_EQ(table.WithMountPath(u"e:\\"), &table.volumes[0]);
  // The long prefix, the forward slashes and the case all vanish in the key.
  EXPECT_EQ(table.WithMountPath(u"\\\\?\\C:/MNT/data/"), &table.volumes[1]);
  // WithMountPath needs the final backslash; only Holding adds it.
  EXPECT_EQ(table.WithMountPath(u"C:\\mnt\\data"), nullptr);
  // A directory between mount points is not itself a mount path.
  EXPECT_EQ(table.WithMountPath(u"C:\\mnt\\"), nullptr);
}

TEST(VolumeTableTest, HoldingPicksTheClosestMountPath) {
  const VolumeTable table = TwoVolumes();
  EXPECT_EQ(table.Holding(u"C:\\mnt\\data"), &table.volumes[1]);
  EXPECT_EQ(table.Holding(u"c:\\mnt\\data\\deep\\file"), &table.volumes[1]);
  // "database" starts with the letters of "data" but not with "data\", so it falls to "C:\".
  EXPECT_EQ(table.Holding(u"C:\\mnt\\database"), &table.volumes[0]);
  // A bare drive gets its backslash and matches "E:\".
  EXPECT_EQ(table.Holding(u"E:"), &table.volumes[0]);
  EXPECT_EQ(table.Holding(u"D:\\"), nullptr);
}

TEST(VolumeTableTest, SerialNumberFindsTheFirstVolumeWithIt) {
  const VolumeTable table = TwoVolumes();
  EXPECT_EQ(table.WithSerialNumber(7), &table.volumes[0]);
  EXPECT_EQ(table.WithSerialNumber(8), nullptr);
}

TEST(VolumeTableTest, ScriptedFailureNamesTheCode) {
  const ScriptedFailures failures = {{"GetVolumeInformationW", 21}};
  EXPECT_EQ(ScriptedFailure(failures, "GetVolumeInformationW"), 21u);
  EXPECT_EQ(ScriptedFailure(failures, "GetDiskFreeSpaceExW"), std::nullopt);
}

TEST(VolumeTableTest, TheFixtureReplacesTheMachineAndIsReadAtEveryCall) {
  Json::Value fixture;
  fixture["volumes"][0]["guid_path"] = "a";
  ScopedVolumeFixture scoped(fixture);
  std::optional<VolumeTable> table = CurrentVolumeTable();
  ASSERT_TRUE(table);
  EXPECT_TRUE(table->scripted);
  ASSERT_EQ(table->volumes.size(), 1u);

  // Rewriting the file changes the next result, so the table is not cached.
  scoped.Rewrite(R"({"volumes": []})");
  table = CurrentVolumeTable();
  ASSERT_TRUE(table);
  EXPECT_TRUE(table->volumes.empty());
}

TEST(VolumeTableTest, AnUnusableFixtureFailsEveryCall) {
  ScopedVolumeFixture scoped{Json::Value(Json::objectValue)};
  scoped.Rewrite("{");
  // Reset first, so the check below shows that CurrentVolumeTable set the error.
  SetLastError(ERROR_SUCCESS);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(CurrentVolumeTable());
  EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("not JSON"),
            std::string::npos);

  // Points the variable at a file that cannot be opened; the error comes from the failed open.
  setenv("PELKO_VOLUMES_FIXTURE", "/nonexistent/fixture.json", 1);
  EXPECT_FALSE(CurrentVolumeTable());
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST(VolumeTableTest, WithoutAFixtureTheTableIsTheMachines) {
  unsetenv("PELKO_VOLUMES_FIXTURE");
  const std::optional<VolumeTable> table = CurrentVolumeTable();
  ASSERT_TRUE(table);
  EXPECT_FALSE(table->scripted);
  // Expects the machine's table to have a volume mounted at a C: drive root.
  EXPECT_NE(table->WithMountPath(u"C:\\"), nullptr);
}

}  // namespace
}  // namespace pelko::win32
