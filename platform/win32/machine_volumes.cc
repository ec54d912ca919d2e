/*
 * Builds the Windows volume table from the host's mount list. Usable mounts are grouped by the
 * device of their mount point, as stat reports it, and each device becomes one Volume. A device's
 * first mount supplies the volume's statvfs sizes and flags, its udev label, its file system name
 * and its drive type. Every mount of that device then adds a mount path, and so does each drive
 * letter whose directory lies on it. The enumeration lists the volumes' GUID paths in the same
 * order as the volumes.
 */
#include "platform/win32/machine_volumes.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

#include "platform/win32/drive_mapping.h"
#include "platform/win32/volume_names.h"
#include "platform/win32/wide_text.h"

namespace pelko::win32 {
namespace {

// File system types that DriveTypeOf reports as DRIVE_REMOTE. Each name is matched whole, so
// "nfs4" has to be listed apart from "nfs".
constexpr std::string_view kRemoteFileSystems[] = {
    "9p",    "afs", "ceph", "cifs", "fuse.sshfs", "glusterfs",
    "ncpfs", "nfs", "nfs4", "smb3", "smbfs",
};
constexpr std::string_view kOpticalFileSystems[] = {"iso9660", "udf"};

// FAT volumes with fewer data clusters are FAT12 or FAT16.
constexpr std::uint64_t kFat32MinimumClusters = 65525;

// Works on any range that has std::begin and std::end, such as the arrays above.
template <typename Names>
bool Contains(const Names& names, std::string_view name) {
  return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

// Gives an empty string when the file cannot be opened. DriveTypeOf relies on this: a missing
// removable flag reads as "", which never starts with "1".
std::string ReadFile(const std::string& path) {
  std::ifstream file(path);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// `name` with udev's "\xHH" escapes decoded.
std::string DecodeUdevName(std::string_view name) {
  std::string out;
  for (std::size_t i = 0; i < name.size(); ++i) {
    // `i + 4 <= size` makes sure both hex digits are present. When they do not parse as hex, the
    // backslash is kept as a plain character. For example, "My\x20Disk" decodes to "My Disk".
    if (name.substr(i, 2) == "\\x" && i + 4 <= name.size()) {
      const std::string hex(name.substr(i + 2, 2));
      char* end;
      const long byte = std::strtol(hex.c_str(), &end, 16);
      if (*end == '\0') {
        out += static_cast<char>(byte);
        // Together with the loop's ++i, this skips all four characters of the escape.
        i += 3;
        continue;
      }
    }
    out += name[i];
  }
  return out;
}

// The label udev found on block device `device`, or "".
std::u16string LabelOfDevice(dev_t device) {
  const std::string directory = "/dev/disk/by-label";
  const std::unique_ptr<DIR, int (*)(DIR*)> labels(opendir(directory.c_str()),
                                                   closedir);
  if (!labels) return u"";
  while (const dirent* entry = readdir(labels.get())) {
    struct stat target;
    if (entry->d_name[0] != '.' &&
        stat((directory + "/" + entry->d_name).c_str(), &target) == 0 &&
        S_ISBLK(target.st_mode) && target.st_rdev == device) {
      return WideFromUtf8(DecodeUdevName(entry->d_name));
    }
  }
  return u"";
}

// The GUID path and serial number are keyed on st_dev of the mount point, while the label is
// looked up by the mount's major:minor. Sizes are block counts times f_frsize, computed in 64
// bits. For example, 1000 free blocks of 4096 bytes give 4096000 free bytes.
Volume VolumeOf(const Mount& mount, const struct stat& root,
                const struct statvfs& space) {
  Volume volume;
  volume.guid_path = VolumeGuidPathForDevice(root.st_dev);
  volume.label = LabelOfDevice(makedev(mount.major, mount.minor));
  volume.serial_number = VolumeSerialForDevice(root.st_dev);
  volume.max_component_length = static_cast<DWORD>(space.f_namemax);
  volume.file_system = WindowsFileSystemName(mount.fs_type, space.f_blocks);
  volume.flags = FILE_CASE_PRESERVED_NAMES | FILE_UNICODE_ON_DISK;
  // The search matches "FAT", "FAT32" and also "exFAT", so none of the three is marked
  // case-sensitive.
  if (volume.file_system.find(u"FAT") == std::u16string::npos) {
    volume.flags |= FILE_CASE_SENSITIVE_SEARCH;
  }
  if (space.f_flag & ST_RDONLY) volume.flags |= FILE_READ_ONLY_VOLUME;
  volume.drive_type = DriveTypeOf(mount);
  volume.total_bytes = ULONGLONG{space.f_blocks} * space.f_frsize;
  volume.free_bytes = ULONGLONG{space.f_bfree} * space.f_frsize;
  volume.available_bytes = ULONGLONG{space.f_bavail} * space.f_frsize;
  return volume;
}

// Whether a later mount at the same place hides `mount`.
bool IsHidden(const std::vector<Mount>& mounts, std::size_t index) {
  return std::any_of(mounts.begin() + index + 1, mounts.end(),
                     [&](const Mount& later) {
                       return later.mount_point == mounts[index].mount_point;
                     });
}

void AddMountPath(Volume& volume, std::u16string path) {
  // Every mount path ends in a backslash. Paths are compared by WindowsPathKey, so two spellings
  // with the same key are kept only once, in the first spelling seen.
  if (path.back() != u'\\') path += u'\\';
  const std::u16string key = WindowsPathKey(path);
  for (const std::u16string& known : volume.mount_paths) {
    if (WindowsPathKey(known) == key) return;
  }
  volume.mount_paths.push_back(std::move(path));
}

}  // namespace

std::u16string WindowsFileSystemName(std::string_view fs_type,
                                     std::uint64_t clusters) {
  if (fs_type == "vfat") {
    // The boundary is 65525 data clusters: 65524 gives "FAT" and 65525 gives "FAT32". The count
    // passed in is statvfs's f_blocks.
    return clusters < kFat32MinimumClusters ? u"FAT" : u"FAT32";
  }
  if (fs_type == "msdos") return u"FAT";
  if (fs_type == "exfat") return u"exFAT";
  if (fs_type == "ntfs" || fs_type == "ntfs3") return u"NTFS";
  return WideFromUtf8(fs_type);
}

UINT DriveTypeOf(const Mount& mount, const std::string& block_devices) {
  if (Contains(kRemoteFileSystems, mount.fs_type)) return DRIVE_REMOTE;
  if (Contains(kOpticalFileSystems, mount.fs_type)) return DRIVE_CDROM;
  // The device is named by major:minor under `block_devices`, for example "/sys/dev/block/8:17".
  // realpath resolves that link to the device's own directory, whose last component is the
  // kernel's device name.
  const std::string device = block_devices + "/" + std::to_string(mount.major) +
                             ":" + std::to_string(mount.minor);
  char resolved[PATH_MAX];
  // A mount that has no entry there, such as an overlay on device 0:40, counts as fixed.
  if (realpath(device.c_str(), resolved) == nullptr) return DRIVE_FIXED;
  const std::string_view name = std::string_view(resolved).substr(
      std::string_view(resolved).rfind('/') + 1);
  if (name.substr(0, 3) == "ram" || name.substr(0, 4) == "zram") {
    return DRIVE_RAMDISK;
  }
  // A partition has no flag of its own; its disk is the directory above.
  for (const char* flag : {"/removable", "/../removable"}) {
    // For example, 8:17 resolves to .../sdb/sdb1. That partition has no flag of its own, so
    // "/../removable" reads sdb's flag, and a "1" there makes the drive removable.
    if (ReadFile(resolved + std::string(flag)).substr(0, 1) == "1") {
      return DRIVE_REMOVABLE;
    }
  }
  return DRIVE_FIXED;
}

VolumeTable VolumeTableOfMounts(const std::vector<Mount>& mounts) {
  VolumeTable table;
  // This vector runs parallel to table.volumes. Entry k is the device of volume k, so a found
  // index is also the index of that volume.
  std::vector<dev_t> devices;  // of table.volumes, by index
  for (std::size_t i = 0; i < mounts.size(); ++i) {
    const Mount& mount = mounts[i];
    struct stat root;
    // A mount is skipped when it is a pseudo file system (except at "/"), is hidden by a later
    // mount, cannot be stat'ed, or is mounted on something other than a directory (a file mount).
    if ((mount.mount_point != "/" && IsPseudoFileSystem(mount.fs_type)) ||
        IsHidden(mounts, i) || stat(mount.mount_point.c_str(), &root) != 0 ||
        !S_ISDIR(root.st_mode)) {
      continue;
    }
    // A later mount of a device that already has a volume only adds a mount path.
    const auto known = std::find(devices.begin(), devices.end(), root.st_dev);
    Volume* volume;
    if (known != devices.end()) {
      volume = &table.volumes[known - devices.begin()];
    } else {
      struct statvfs space;
      // When statvfs fails, the mount gets no volume. A later mount of the same device can still
      // create one.
      if (statvfs(mount.mount_point.c_str(), &space) != 0) continue;
      table.volumes.push_back(VolumeOf(mount, root, space));
      devices.push_back(root.st_dev);
      // The pointer is used only within this iteration, before the next push_back can move the
      // vector.
      volume = &table.volumes.back();
    }
    // A mount point that has no Windows path leaves its volume listed but adds no path for it.
    if (auto path = WindowsPathFromHost(mount.mount_point)) {
      AddMountPath(*volume, std::move(*path));
    }
  }
  // A drive letter whose directory lies on no listed volume, such as one mapped into /proc, adds
  // nothing.
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const std::optional<std::string> directory = DriveDirectory(letter);
    struct stat root;
    if (!directory || stat(directory->c_str(), &root) != 0 ||
        !S_ISDIR(root.st_mode)) {
      continue;
    }
    const auto known = std::find(devices.begin(), devices.end(), root.st_dev);
    if (known != devices.end()) {
      AddMountPath(table.volumes[known - devices.begin()],
                   std::u16string{static_cast<char16_t>(letter), u':', u'\\'});
    }
  }
  // The enumeration order is the volume order, which is the order of each device's first usable
  // mount.
  for (const Volume& volume : table.volumes) {
    table.enumeration.push_back(volume.guid_path);
  }
  return table;
}

VolumeTable MachineVolumeTable() {
  return VolumeTableOfMounts(ParseMountInfo(ReadFile("/proc/self/mountinfo")));
}

}  // namespace pelko::win32
