#ifndef PELKO_PLATFORM_WIN32_HANDLEAPI_H_
#define PELKO_PLATFORM_WIN32_HANDLEAPI_H_

#include <cstdint>

#include "platform/win32/windef.h"

// The handle value that functions returning a handle give on failure.
inline const HANDLE INVALID_HANDLE_VALUE =
    reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1));

#endif  // PELKO_PLATFORM_WIN32_HANDLEAPI_H_
