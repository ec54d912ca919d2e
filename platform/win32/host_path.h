#ifndef PELKO_PLATFORM_WIN32_HOST_PATH_H_
#define PELKO_PLATFORM_WIN32_HOST_PATH_H_

// Windows paths of the file functions as host paths, and host failures on
// a path as the Win32 codes Windows sets.

#include <optional>
#include <string>

#include "platform/win32/windef.h"

namespace pelko::win32 {

// The host path of `path`: an absolute Windows path through the drive
// mapping, a relative one against the current directory. Nullopt, with
// ERROR_PATH_NOT_FOUND (ERROR_INVALID_PARAMETER for null), when it leads to
// no mapped drive.
std::optional<std::string> HostPathOf(LPCWSTR path);

// The Win32 code of errno `error` from an operation on `host_path`: a
// missing file is ERROR_FILE_NOT_FOUND when its directory exists and
// ERROR_PATH_NOT_FOUND when a directory on the way is missing.
DWORD PathError(int error, const std::string& host_path);

}  // namespace pelko::win32

#endif  // PELKO_PLATFORM_WIN32_HOST_PATH_H_
