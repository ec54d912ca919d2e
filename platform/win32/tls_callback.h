#ifndef PELKO_PLATFORM_WIN32_TLS_CALLBACK_H_
#define PELKO_PLATFORM_WIN32_TLS_CALLBACK_H_

// The module's TLS callback. On Windows the loader calls it for the process
// and for every thread; here it is called when a thread that has set a
// thread-local value (TlsSetValue) ends, with DLL_THREAD_DETACH, and once at
// process exit, with DLL_PROCESS_DETACH, on the exiting thread. Thread
// endings come after the thread's C++ thread_local objects are destroyed,
// and every thread-local value is still readable then.

#include "platform/win32/windef.h"

constexpr DWORD DLL_PROCESS_DETACH = 0;
constexpr DWORD DLL_PROCESS_ATTACH = 1;
constexpr DWORD DLL_THREAD_ATTACH = 2;
constexpr DWORD DLL_THREAD_DETACH = 3;

using PIMAGE_TLS_CALLBACK = void (*)(LPVOID DllHandle, DWORD Reason,
                                     LPVOID Reserved);

namespace pelko::win32 {

// Installs the module's callback (the module has one; a second installation
// replaces it).
void SetModuleTlsCallback(PIMAGE_TLS_CALLBACK callback);

}  // namespace pelko::win32

#endif  // PELKO_PLATFORM_WIN32_TLS_CALLBACK_H_
