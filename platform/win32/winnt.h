#ifndef PELKO_PLATFORM_WIN32_WINNT_H_
#define PELKO_PLATFORM_WIN32_WINNT_H_

// A module's TLS callback and the loader's reasons for calling it.

#include "platform/win32/windef.h"

constexpr DWORD DLL_PROCESS_DETACH = 0;
constexpr DWORD DLL_PROCESS_ATTACH = 1;
constexpr DWORD DLL_THREAD_ATTACH = 2;
constexpr DWORD DLL_THREAD_DETACH = 3;

using PIMAGE_TLS_CALLBACK = void (*)(LPVOID DllHandle, DWORD Reason,
                                     LPVOID Reserved);

#endif  // PELKO_PLATFORM_WIN32_WINNT_H_
