#ifndef PELKO_PLATFORM_WIN32_HANDLEAPI_H_
#define PELKO_PLATFORM_WIN32_HANDLEAPI_H_

#include <cstdint>

#include "platform/win32/windef.h"

// The handle value that functions returning a handle give on failure.
inline const HANDLE INVALID_HANDLE_VALUE =
    reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1));

// Closes a handle of the kernel-object table (kernel_objects.h). The object
// goes when the last user that looked it up lets go. FALSE, with
// ERROR_INVALID_HANDLE, for a handle that is not open.
BOOL CloseHandle(HANDLE hObject);

#endif  // PELKO_PLATFORM_WIN32_HANDLEAPI_H_
