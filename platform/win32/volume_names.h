#ifndef PELKO_PLATFORM_WIN32_VOLUME_NAMES_H_
#define PELKO_PLATFORM_WIN32_VOLUME_NAMES_H_

// How volumes are named: GUID paths, serial numbers, comparable paths.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/win32/windef.h"

namespace pelko::win32 {

// Whether `path` has the form of a volume GUID path,
// "\\?\Volume{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}\" with hex digits of
// either case.
bool IsVolumeGuidPath(std::u16string_view path);

// The GUID path of the volume on host device `device`: the same for the
// same device number in every process, lower-case hex digits.
std::u16string VolumeGuidPathForDevice(std::uint64_t device);

// The serial number of the volume on host device `device`: the device
// number itself when it fits in 32 bits (as `st_dev` usually does), else
// its two 32-bit halves XORed.
DWORD VolumeSerialForDevice(std::uint64_t device);

// The form in which Windows paths compare equal when Windows takes them
// for the same: slashes as backslashes, the "\\?\" prefix dropped before a
// drive letter, ASCII letters upper-cased.
std::u16string WindowsPathKey(std::u16string_view path);

}  // namespace pelko::win32

#endif  // PELKO_PLATFORM_WIN32_VOLUME_NAMES_H_
