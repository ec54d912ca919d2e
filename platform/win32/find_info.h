#ifndef PELKO_PLATFORM_WIN32_FIND_INFO_H_
#define PELKO_PLATFORM_WIN32_FIND_INFO_H_

// The full record of a directory search's entry, so that a listing with
// metadata needs no open per entry.

#include "platform/win32/fileapi.h"
#include "platform/win32/windef.h"

namespace pelko::win32 {

// Writes the record GetFileInformationByHandle gives, for the entry that the
// search `find` (FindFirstFileW) returned last, as read when the search
// started; a link reports its target. Fails with ERROR_FILE_NOT_FOUND for a
// link that leads nowhere, ERROR_INVALID_HANDLE for a handle that is not a
// search.
BOOL GetFoundFileInformation(HANDLE find, BY_HANDLE_FILE_INFORMATION* info);

}  // namespace pelko::win32

#endif  // PELKO_PLATFORM_WIN32_FIND_INFO_H_
