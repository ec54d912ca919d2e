#ifndef PELKO_PLATFORM_WIN32_EMULATION_H_
#define PELKO_PLATFORM_WIN32_EMULATION_H_

// The emulation's own functions. Windows has no counterpart of these: each
// stands in for something Windows does without a call, and they are the only
// calls that code above this layer makes, tests aside, that are not Windows'
// own.
// - SetModuleTlsCallback: Windows finds a module's TLS callback in the
//   image's TLS directory, which the linker writes; here the module hands it
//   over when it loads.
// - HostPathOf: on Windows the C++ standard file streams open a Windows path
//   itself; here they open host paths, so the Windows path is mapped first.

#include <optional>
#include <string>

#include "platform/win32/windef.h"
#include "platform/win32/winnt.h"

namespace pelko::win32 {

// Installs the module's TLS callback (the module has one; a second
// installation replaces it). It is called when a thread that has set a
// thread-local value (TlsSetValue) ends, with DLL_THREAD_DETACH, and once at
// process exit, with DLL_PROCESS_DETACH, on the exiting thread. Thread
// endings come after the thread's C++ thread_local objects are destroyed,
// and every thread-local value is still readable then.
void SetModuleTlsCallback(PIMAGE_TLS_CALLBACK callback);

// The host path of `path`: an absolute Windows path through the drive
// mapping, a relative one against the current directory. Nullopt, with
// ERROR_PATH_NOT_FOUND (ERROR_INVALID_PARAMETER for null), when it leads to
// no mapped drive.
std::optional<std::string> HostPathOf(LPCWSTR path);

}  // namespace pelko::win32

#endif  // PELKO_PLATFORM_WIN32_EMULATION_H_
