/*
 * Tests the machine volume code at three levels. File system names and drive types are checked
 * against fixed cases, the latter using a fake sysfs tree of block devices. VolumeTableOfMounts is
 * checked with made-up mounts at places in a temporary directory, which all lie on one device.
 * MachineVolumeTable is checked against the real machine, with drive letters remapped by
 * SetDriveDirectory and restored after each test.
 */
#include "platform/win32/machine_volumes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include "platform/win32/drive_mapping.h"
#include "platform/win32/volume_names.h"

namespace pelko::win32 {
namespace {

using ::testing::ElementsAre;

TEST(MachineVolumesTest, SpellsFileSystemNamesAsWindowsDoes) {
  const struct {
    std::string fs_type;
    std::uint64_t clusters;
    std::u16string name;
  } cases[] = {
      {"vfat", 65525, u"FAT32"},  {"vfat", 65524, u"FAT"},
      {"msdos", 1000000, u"FAT"}, {"exfat", 10, u"exFAT"},
      {"ntfs", 10, u"NTFS"},      {"ntfs3", 10, u"NTFS"},
      {"ext4", 10, u"ext4"},      {"fuse.sshfs", 10, u"fuse.sshfs"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WindowsFileSystemName(c.fs_type, c.clusters), c.name)
        << c.fs_type << " " << c.clusters;
  }
}

// A directory of block devices by major:minor, as sysfs lays it out.
class FakeBlockDevices {
 public:
  FakeBlockDevices() {
    root_ = ::testing::TempDir() + "/block_devices_XXXXXX";
    // mkdtemp writes the unique directory name over the XXXXXX in root_'s own buffer.
    mkdtemp(root_.data());
    std::filesystem::create_directory(directory());
  }
  ~FakeBlockDevices() { std::filesystem::remove_all(root_); }

  // Adds device `number` ("8:17") at `path` under the devices ("sdb/sdb1"),
  // with the removable flag `removable` when it is not empty.
  void Add(const std::string& number, const std::string& path,
           const std::string& removable = "") {
    const std::string device = root_ + "/devices/" + path;
    std::filesystem::create_directories(device);
    if (!removable.empty()) std::ofstream(device + "/removable") << removable;
    // The by-number links point at the device directories, as sysfs's do. realpath in DriveTypeOf
    // therefore lands in "devices/sdb/sdb1", where "/../removable" reaches the disk's flag.
    std::filesystem::create_directory_symlink(device,
                                              directory() + "/" + number);
  }

  std::string directory() const { return root_ + "/by_number"; }

 private:
  std::string root_;
};

// Expected results: 8:1 resolves to sda1, which has no flag, so it uses sda's "0" and is fixed.
// 8:17 uses sdb's "1" and is removable. 8:16 has its own "1". 0:40 is absent from the tree, so
// realpath fails and it is fixed. nfs4 and cifs are remote by name before any device lookup.
TEST(MachineVolumesTest, TellsDriveTypesByFileSystemAndDevice) {
  FakeBlockDevices devices;
  devices.Add("8:0", "sda", "0");
  devices.Add("8:1", "sda/sda1");
  devices.Add("8:16", "sdb", "1");
  devices.Add("8:17", "sdb/sdb1");
  devices.Add("1:0", "ram0", "0");
  devices.Add("252:0", "zram0", "0");
  const struct {
    std::string fs_type;
    unsigned major;
    unsigned minor;
    UINT drive_type;
  } cases[] = {
      {"nfs4", 0, 50, DRIVE_REMOTE},    {"cifs", 0, 51, DRIVE_REMOTE},
      {"iso9660", 11, 0, DRIVE_CDROM},  {"udf", 11, 0, DRIVE_CDROM},
      {"ext4", 8, 1, DRIVE_FIXED},      {"vfat", 8, 17, DRIVE_REMOVABLE},
      {"vfat", 8, 16, DRIVE_REMOVABLE}, {"ext2", 1, 0, DRIVE_RAMDISK},
      {"ext4", 252, 0, DRIVE_RAMDISK},  {"overlay", 0, 40, DRIVE_FIXED},
  };
  for (const auto& c : cases) {
    Mount mount;
    mount.fs_type = c.fs_type;
    mount.major = c.major;
    mount.minor = c.minor;
    EXPECT_EQ(DriveTypeOf(mount, devices.directory()), c.drive_type)
        << c.fs_type << " " << c.major << ":" << c.minor;
  }
}

// The table's volume on the device of host path `path`, or null.
const Volume* VolumeOfHostPath(const VolumeTable& table, const char* path) {
  struct stat status;
  if (stat(path, &status) != 0) return nullptr;
  // Finds the volume through the serial number, which VolumeOf derives from st_dev in the same
  // way.
  return table.WithSerialNumber(VolumeSerialForDevice(status.st_dev));
}

// Mounts at places of this machine, as mountinfo would list them.
class MountsTest : public ::testing::Test {
 protected:
  MountsTest() {
    // Normalizing keeps a TempDir that ends in a separator from leaving a doubled slash in the
    // places.
    root_ = (std::filesystem::path(::testing::TempDir()) / "mounts_XXXXXX")
                .lexically_normal();
    mkdtemp(root_.data());
    std::filesystem::create_directory(Place("a"));
    std::filesystem::create_directory(Place("b"));
    // A regular file, so that a mount on it can be shown to be left out.
    std::ofstream(Place("file")) << "x";
  }
  ~MountsTest() override { std::filesystem::remove_all(root_); }

  std::string Place(const std::string& name) const {
    return root_ + "/" + name;
  }

  static Mount MountOf(const std::string& fs_type,
                       const std::string& mount_point) {
    Mount mount;
    mount.fs_type = fs_type;
    mount.mount_point = mount_point;
    return mount;
  }

  static std::u16string MountPathOf(const std::string& path) {
    // Adds the trailing backslash that AddMountPath gives every mount path.
    return *WindowsPathFromHost(path) + u"\\";
  }

 private:
  std::string root_;
};

TEST_F(MountsTest, ListsRealFileSystemsOnly) {
  const VolumeTable table =
      VolumeTableOfMounts({MountOf("proc", "/proc"), MountOf("sysfs", "/sys"),
                           MountOf("ext4", Place("file"))});
  // proc and sysfs are pseudo file systems, and the mount on "file" is not on a directory, so none
  // of the three yields a volume.
  EXPECT_TRUE(table.volumes.empty());
  // The root is listed whatever its type, so that C: has a volume.
  EXPECT_EQ(VolumeTableOfMounts({MountOf("tmpfs", "/")}).volumes.size(), 1u);
}

// All three places are on the temporary directory's device, so they merge into one volume. The
// file mount is dropped, and the paths keep mount order: b, then a. ASSERT_GE allows for drive
// roots on the same device, which are appended after them.
TEST_F(MountsTest, MountPathsFollowTheMountsOfTheDevice) {
  const VolumeTable table = VolumeTableOfMounts({MountOf("ext4", Place("b")),
                                                 MountOf("ext4", Place("file")),
                                                 MountOf("ext4", Place("a"))});
  ASSERT_EQ(table.volumes.size(), 1u);
  const std::vector<std::u16string>& paths = table.volumes[0].mount_paths;
  ASSERT_GE(paths.size(), 2u);
  EXPECT_EQ(paths[0], MountPathOf(Place("b")));
  EXPECT_EQ(paths[1], MountPathOf(Place("a")));
}

TEST_F(MountsTest, AMountHiddenByALaterOneIsLeftOut) {
  const VolumeTable table = VolumeTableOfMounts(
      {MountOf("vfat", Place("a")), MountOf("ext4", Place("a"))});
  const Volume* volume = VolumeOfHostPath(table, Place("a").c_str());
  ASSERT_NE(volume, nullptr);
  EXPECT_EQ(volume->file_system, u"ext4");
}

class MachineVolumeTableTest : public ::testing::Test {
 protected:
  // Undoes the C and D mappings set by a test, so that none of them reaches the next test.
  void TearDown() override {
    SetDriveDirectory('C', "");
    SetDriveDirectory('D', "");
  }
};

TEST_F(MachineVolumeTableTest, ListsTheRootAsDriveC) {
  const VolumeTable table = MachineVolumeTable();
  // A table built from the machine's mounts is not scripted.
  EXPECT_FALSE(table.scripted);
  struct stat root;
  ASSERT_EQ(stat("/", &root), 0);
  const Volume* volume = table.WithMountPath(u"C:\\");
  ASSERT_NE(volume, nullptr);
  EXPECT_EQ(volume->serial_number, VolumeSerialForDevice(root.st_dev));
  EXPECT_EQ(volume->guid_path, VolumeGuidPathForDevice(root.st_dev));
  // The root mount's own path comes first, ahead of any drive letter roots.
  EXPECT_EQ(volume->mount_paths.front(), u"C:\\");
  EXPECT_GT(volume->total_bytes, 0u);
  EXPECT_GE(volume->free_bytes, volume->available_bytes);
  EXPECT_GT(volume->max_component_length, 0u);
  EXPECT_FALSE(volume->file_system.empty());
}

TEST_F(MachineVolumeTableTest, EnumeratesEachRealFileSystemOnce) {
  const VolumeTable table = MachineVolumeTable();
  std::vector<std::u16string> guid_paths;
  for (const Volume& volume : table.volumes) {
    guid_paths.push_back(volume.guid_path);
    for (const std::u16string& path : volume.mount_paths) {
      EXPECT_EQ(path.back(), u'\\');
    }
  }
  // The enumeration must list exactly the volumes' GUID paths, in the same order, each once. /proc
  // and /sys must have no volume.
  EXPECT_EQ(table.enumeration, guid_paths);
  EXPECT_EQ(
      std::set<std::u16string>(guid_paths.begin(), guid_paths.end()).size(),
      guid_paths.size());
  EXPECT_EQ(VolumeOfHostPath(table, "/proc"), nullptr);
  EXPECT_EQ(VolumeOfHostPath(table, "/sys"), nullptr);
}

TEST_F(MachineVolumeTableTest, AMappedDriveIsARootOfTheVolumeHoldingIt) {
  ASSERT_TRUE(SetDriveDirectory('D', "/"));
  const VolumeTable table = MachineVolumeTable();
  const Volume* volume = VolumeOfHostPath(table, "/");
  ASSERT_NE(volume, nullptr);
  EXPECT_EQ(volume->mount_paths.front(), u"C:\\");
  EXPECT_EQ(std::count(volume->mount_paths.begin(), volume->mount_paths.end(),
                       u"D:\\"),
            1);
}

TEST_F(MachineVolumeTableTest, MountsNoDriveReachesHaveNoMountPath) {
  ASSERT_TRUE(SetDriveDirectory('C', "/proc"));
  const VolumeTable table = MachineVolumeTable();
  const Volume* volume = VolumeOfHostPath(table, "/");
  ASSERT_NE(volume, nullptr);
  EXPECT_THAT(volume->mount_paths, ElementsAre());
  EXPECT_EQ(table.WithMountPath(u"C:\\"), nullptr);
}

}  // namespace
}  // namespace pelko::win32
