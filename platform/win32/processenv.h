#ifndef PELKO_PLATFORM_WIN32_PROCESSENV_H_
#define PELKO_PLATFORM_WIN32_PROCESSENV_H_

#include "platform/win32/windef.h"

// Writes the current directory as a Windows path (through the drive
// mapping), NUL-terminated, into `lpBuffer` and returns its length without
// the NUL. When it does not fit in `nBufferLength` characters, returns the
// size it needs, NUL included, and writes nothing. 0 on failure:
// ERROR_FILE_NOT_FOUND when the directory is gone, ERROR_PATH_NOT_FOUND when
// no drive holds it.
DWORD GetCurrentDirectoryA(DWORD nBufferLength, LPSTR lpBuffer);

#endif  // PELKO_PLATFORM_WIN32_PROCESSENV_H_
