#ifndef PELKO_PLATFORM_WIN32_VOLUME_FIXTURE_H_
#define PELKO_PLATFORM_WIN32_VOLUME_FIXTURE_H_

// The scripted volume table that replaces the machine's for tests.
//
// The environment variable PELKO_VOLUMES_FIXTURE names a JSON file, read
// again at every call of a volume function. Every member but "guid_path" is
// optional; a member that is not listed here, or of the wrong type, makes
// the fixture malformed (every volume function then fails with
// ERROR_INVALID_DATA and says why on standard error):
//
//   {
//     "volumes": [
//       {
//         "guid_path": "\\\\?\\Volume{0b3b4ab5-6d04-4c63-9a8e-a1c7c2d3e4f5}\\",
//         "mount_paths": ["C:\\", "C:\\mnt\\data\\"],   // default []
//         "label": "System",                           // default ""
//         "serial_number": 1234,                       // default 0
//         "max_component_length": 255,                 // default 255
//         "flags": 6,                // default 6: preserved names, Unicode
//         "file_system": "NTFS",                       // default "NTFS"
//         "drive_type": 3,           // a DRIVE_* code; default 3, fixed
//         "total_bytes": 1000000,                      // sizes default 0
//         "free_bytes": 600000,
//         "available_bytes": 500000,
//         "failures": {"GetVolumeInformationW": 21}    // default {}
//       }
//     ],
//     "enumeration": ["\\\\?\\Volume{...}\\", ...],
//     "failures": {"FindNextVolumeW": 5}               // default {}
//   }
//
// Names and paths are given as Windows gives them (mount paths end with a
// backslash); they are not checked, so a test can script any name. The
// enumeration (FindFirstVolumeW, FindNextVolumeW) gives the names of
// "enumeration" in order, repeats included; without it, the GUID path of
// each volume once. Numbers are unsigned, 32-bit (sizes 64-bit).
//
// "failures" maps a function's name to the Win32 error code it fails with:
// - at the top level, "FindFirstVolumeW" (the enumeration fails to start)
//   and "FindNextVolumeW" (the enumeration ends with that error instead of
//   ERROR_NO_MORE_FILES);
// - per volume, "GetVolumePathNamesForVolumeNameW", "GetVolumeInformationW",
//   "GetVolumeInformationByHandleW" and "GetDiskFreeSpaceExW": the call
//   fails where it would have succeeded for that volume, after its argument
//   and buffer-size checks (so a too-small buffer still gives
//   ERROR_MORE_DATA with the needed length first).
//
// A handle given to GetVolumeInformationByHandleW is a file descriptor; its
// volume is the scripted one whose "serial_number" is that of the file's
// device: its st_dev when that fits in 32 bits (volume_names.h).

#include <optional>
#include <string>
#include <string_view>

#include "platform/win32/volume_table.h"

namespace pelko::win32 {

// The table scripted by the fixture text `json`; nullopt when it is
// malformed, with the reason in `reason`.
std::optional<VolumeTable> VolumeTableFromFixture(std::string_view json,
                                                  std::string& reason);

}  // namespace pelko::win32

#endif  // PELKO_PLATFORM_WIN32_VOLUME_FIXTURE_H_
