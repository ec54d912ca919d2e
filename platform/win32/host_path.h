#ifndef PELKO_PLATFORM_WIN32_HOST_PATH_H_
#define PELKO_PLATFORM_WIN32_HOST_PATH_H_

// Host failures on a path as the Win32 codes Windows sets. The file
// functions map their Windows paths with HostPathOf (emulation.h).

#include <string>

#include "platform/win32/windef.h"

namespace pelko::win32 {

// The Win32 code of errno `error` from an operation on `host_path`: a
// missing file is ERROR_FILE_NOT_FOUND when its directory exists and
// ERROR_PATH_NOT_FOUND when a directory on the way is missing.
DWORD PathError(int error, const std::string& host_path);

}  // namespace pelko::win32

#endif  // PELKO_PLATFORM_WIN32_HOST_PATH_H_
