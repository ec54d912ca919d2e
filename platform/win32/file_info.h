#ifndef PELKO_PLATFORM_WIN32_FILE_INFO_H_
#define PELKO_PLATFORM_WIN32_FILE_INFO_H_

// Host file status in the shapes of the Win32 file records.

#include <sys/stat.h>

#include <ctime>

#include "platform/win32/fileapi.h"
#include "platform/win32/minwinbase.h"
#include "platform/win32/windef.h"

namespace pelko::win32 {

// The Windows attributes of the file with `status`: directory, the kept
// record (read-only, hidden, sparse), or FILE_ATTRIBUTE_NORMAL alone.
DWORD AttributesOf(const struct stat& status);

// The record GetFileInformationByHandle gives for the file with `status`.
void FileInformationOf(const struct stat& status,
                       BY_HANDLE_FILE_INFORMATION* info);

// A host time at 100 ns, counted from 1601, and back.
FILETIME FileTimeFromTimespec(const struct timespec& time);
struct timespec TimespecFromFileTime(const FILETIME& time);

// The Win32 code of a failed host call's errno `error` on an open file.
DWORD HandleError(int error);

}  // namespace pelko::win32

#endif  // PELKO_PLATFORM_WIN32_FILE_INFO_H_
