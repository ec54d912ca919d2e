#ifndef PELKO_PLATFORM_WIN32_MACHINE_VOLUMES_H_
#define PELKO_PLATFORM_WIN32_MACHINE_VOLUMES_H_

// The machine's volumes, built from its mounts (volume_table.h says which).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/fileapi.h"
#include "platform/win32/mount_table.h"
#include "platform/win32/volume_table.h"

namespace pelko::win32 {

// The name Windows gives file system type `fs_type`: vfat is "FAT32" or,
// with fewer than 65525 data clusters (`clusters`), "FAT"; msdos is "FAT",
// exfat "exFAT", ntfs and ntfs3 "NTFS"; other types keep their name.
std::u16string WindowsFileSystemName(std::string_view fs_type,
                                     std::uint64_t clusters);

// The DRIVE_* type of `mount`: network file systems are remote, iso9660 and
// udf are CD-ROMs; a block device is a RAM disk when named ram* or zram*,
// removable when it or its disk says so under `block_devices` (the
// directory of devices by major:minor); everything else is fixed.
UINT DriveTypeOf(const Mount& mount,
                 const std::string& block_devices = "/sys/dev/block");

// The volume table of `mounts`, listed as mountinfo lists them: one volume
// per device of a real file system, in the order of its first mount. Pseudo
// file systems (except at "/"), mounts of single files and mounts hidden by
// a later one at the same place are left out. A volume's mount paths are
// those of its mounts in their order, then the roots of the drive letters
// whose directory lies on it.
VolumeTable VolumeTableOfMounts(const std::vector<Mount>& mounts);

// The machine's volume table: that of /proc/self/mountinfo.
VolumeTable MachineVolumeTable();

}  // namespace pelko::win32

#endif  // PELKO_PLATFORM_WIN32_MACHINE_VOLUMES_H_
