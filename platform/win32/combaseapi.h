#ifndef PELKO_PLATFORM_WIN32_COMBASEAPI_H_
#define PELKO_PLATFORM_WIN32_COMBASEAPI_H_

// COM initialisation: the apartment bookkeeping of each thread only. No COM
// object exists here.

#include "platform/win32/windef.h"

// CoInitializeEx's flags: the threading model and two hints.
constexpr DWORD COINIT_MULTITHREADED = 0x0;
constexpr DWORD COINIT_APARTMENTTHREADED = 0x2;
constexpr DWORD COINIT_DISABLE_OLE1DDE = 0x4;
constexpr DWORD COINIT_SPEED_OVER_MEMORY = 0x8;

// Enters the calling thread into an apartment of the model `dwCoInit`
// names: S_OK the first time, S_FALSE when the thread is already in one of
// that model (each success counts and wants its CoUninitialize), and
// RPC_E_CHANGED_MODE, not counted, when it is in one of the other model.
// E_INVALIDARG for a non-null `pvReserved`.
HRESULT CoInitializeEx(LPVOID pvReserved, DWORD dwCoInit);

// Undoes one successful CoInitializeEx of the calling thread; the last one
// leaves the apartment. Without one it does nothing.
void CoUninitialize();

#endif  // PELKO_PLATFORM_WIN32_COMBASEAPI_H_
