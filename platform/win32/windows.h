#ifndef PELKO_PLATFORM_WIN32_WINDOWS_H_
#define PELKO_PLATFORM_WIN32_WINDOWS_H_

// The Win32 interface that the system is written against, implemented over
// Linux. On Windows this header would include the system's own headers.

#include "platform/win32/combaseapi.h"
#include "platform/win32/debugapi.h"
#include "platform/win32/errhandlingapi.h"
#include "platform/win32/fileapi.h"
#include "platform/win32/handleapi.h"
#include "platform/win32/memoryapi.h"
#include "platform/win32/processthreadsapi.h"
#include "platform/win32/profileapi.h"
#include "platform/win32/stringapiset.h"
#include "platform/win32/synchapi.h"
#include "platform/win32/sysinfoapi.h"
#include "platform/win32/winbase.h"
#include "platform/win32/windef.h"
#include "platform/win32/winerror.h"
#include "platform/win32/winnt.h"
#include "platform/win32/winuser.h"

#endif  // PELKO_PLATFORM_WIN32_WINDOWS_H_
