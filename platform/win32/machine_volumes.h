#ifndef PELKO_PLATFORM_WIN32_MACHINE_VOLUMES_H_
#define PELKO_PLATFORM_WIN32_MACHINE_VOLUMES_H_

// The machine's volumes, built from its mounts (volume_table.h says which).

#include <cstdint>
#include <string>
#include <string_view>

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

// The machine's volume table, with the volumes in the order of their first
// mount.
VolumeTable MachineVolumeTable();

}  // namespace pelko::win32

#endif  // PELKO_PLATFORM_WIN32_MACHINE_VOLUMES_H_
