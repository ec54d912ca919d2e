/*
 * Checks ParseMountInfo on lines shaped like the kernel's, including optional fields before the
 * separator and octal escapes in paths. It also checks that malformed lines are skipped rather
 * than failing the whole parse, and which type names count as pseudo file systems.
 */
#include "platform/win32/mount_table.h"

#include <gtest/gtest.h>

namespace pelko::win32 {
namespace {

TEST(MountTableTest, ParsesMountInfoLines) {
  // The second line has optional fields ("master:1 shared:2") between its options and the "-", and
  // "\040" inside its mount point.
  const std::vector<Mount> mounts = ParseMountInfo(
      "28 1 254:0 / / rw,relatime - ext4 /dev/vda rw\n"
      "36 35 98:17 /mnt1 /mnt/my\\040disk rw,noatime master:1 shared:2 - "
      "vfat /dev/sdb1 rw,errors=continue\n"
      "22 28 0:21 / /proc rw,relatime - proc proc rw\n");
  ASSERT_EQ(mounts.size(), 3u);
  EXPECT_EQ(mounts[0].major, 254u);
  EXPECT_EQ(mounts[0].minor, 0u);
  EXPECT_EQ(mounts[0].mount_point, "/");
  EXPECT_EQ(mounts[0].fs_type, "ext4");
  EXPECT_EQ(mounts[0].source, "/dev/vda");
  EXPECT_EQ(mounts[1].major, 98u);
  EXPECT_EQ(mounts[1].minor, 17u);
  EXPECT_EQ(mounts[1].root, "/mnt1");
  EXPECT_EQ(mounts[1].mount_point, "/mnt/my disk");
  EXPECT_EQ(mounts[1].fs_type, "vfat");
  EXPECT_EQ(mounts[1].source, "/dev/sdb1");
  EXPECT_EQ(mounts[2].fs_type, "proc");
}

TEST(MountTableTest, SkipsLinesWithoutTheMountInfoShape) {
  // Only the last line is valid. It shows that a line with no final newline is still parsed, and
  // that "\134" decodes to one backslash.
  const std::vector<Mount> mounts = ParseMountInfo(
      "\n"
      "garbage\n"
      "1 2 x:y / / rw - ext4 /dev/a rw\n"  // bad device
      "1 2 8:1 / / rw ext4 /dev/a rw\n"    // no separator
      "1 2 8:1 / / rw - ext4\n"            // fields missing after it
      "1 2 8:1 / /back\\134slash rw - ext4 /dev/a rw");  // no final newline
  ASSERT_EQ(mounts.size(), 1u);
  EXPECT_EQ(mounts[0].mount_point, "/back\\slash");
}

TEST(MountTableTest, KnowsThePseudoFileSystems) {
  for (const char* type :
       {"proc", "sysfs", "cgroup", "cgroup2", "devpts", "tmpfs", "devtmpfs",
        "mqueue", "nfsd", "fuse.lxcfs"}) {
    EXPECT_TRUE(IsPseudoFileSystem(type)) << type;
  }
  // Disk and network types and the empty name are not pseudo file systems.
  for (const char* type : {"ext4", "overlay", "vfat", "nfs4", "btrfs", ""}) {
    EXPECT_FALSE(IsPseudoFileSystem(type)) << type;
  }
}

}  // namespace
}  // namespace pelko::win32
