#ifndef PELKO_PLATFORM_WIN32_ACCOUNT_H_
#define PELKO_PLATFORM_WIN32_ACCOUNT_H_

// The account functions of the Windows base API.

#include "platform/win32/windef.h"

// Writes the name of the account the process runs as, NUL-terminated, into
// `lpBuffer` and sets `*pcbBuffer` to its size with the NUL. When it does
// not fit in `*pcbBuffer` bytes: FALSE with ERROR_INSUFFICIENT_BUFFER and
// `*pcbBuffer` set to the size needed. ERROR_INVALID_PARAMETER for a null
// size; ERROR_NOT_ENOUGH_MEMORY when the account cannot be read.
BOOL GetUserNameA(LPSTR lpBuffer, DWORD* pcbBuffer);

#endif  // PELKO_PLATFORM_WIN32_ACCOUNT_H_
