#ifndef PELKO_WINDOWS_VOLUMES_RAISE_WINDOWS_ERROR_H_
#define PELKO_WINDOWS_VOLUMES_RAISE_WINDOWS_ERROR_H_

// Windows failures become the host's WindowsError, raised by its native
// RaiseWindowsError of windows.winwrap.

#include <Python.h>

#include "platform/win32/windef.h"

namespace volumes {

// Binds windows.winwrap's RaiseWindowsError into the module's state, after
// checking its exported signature, and its WindowsError into the module's
// namespace (IsFAT catches it there). False with the error set on failure.
bool BindWindowsErrors(PyObject* module);

// Raise WindowsError for the calling thread's last error, or for `code`.
// Both return null with the error set.
PyObject* RaiseWindowsError(PyObject* module);
PyObject* RaiseWindowsError(PyObject* module, DWORD code);

}  // namespace volumes

#endif  // PELKO_WINDOWS_VOLUMES_RAISE_WINDOWS_ERROR_H_
