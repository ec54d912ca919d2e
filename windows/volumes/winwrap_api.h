#ifndef PELKO_WINDOWS_VOLUMES_WINWRAP_API_H_
#define PELKO_WINDOWS_VOLUMES_WINWRAP_API_H_

// The native function of the host's windows.winwrap that the module binds at
// import: how the host exports it and how it is called.

#include <Python.h>

#include "platform/win32/windef.h"

namespace volumes {

// The optional-argument record: `given` is 1 when `code` holds the error.
struct RaiseWindowsErrorArgs {
  int given;
  DWORD code;
};

// Raises WindowsError for `args->code`, or for the calling thread's last
// error when `args` is null, and returns null. `skip_dispatch` is always 0.
using RaiseWindowsErrorFunction =
    PyObject* (*)(int skip_dispatch, const RaiseWindowsErrorArgs* args);

// The module attribute holding the host module's exported native functions:
// a dict from function name to a capsule named by the function's signature.
inline constexpr char kNativeFunctionTable[] = "__native_functions__";
inline constexpr char kRaiseWindowsErrorName[] = "RaiseWindowsError";
inline constexpr char kRaiseWindowsErrorSignature[] =
    "PyObject *(int, struct RaiseWindowsErrorArgs const *)";

}  // namespace volumes

#endif  // PELKO_WINDOWS_VOLUMES_WINWRAP_API_H_
