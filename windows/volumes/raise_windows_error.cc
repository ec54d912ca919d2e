/*
 * Binds the native RaiseWindowsError that windows.winwrap exports, and calls it to raise Windows
 * errors. BindWindowsErrors must run before either RaiseWindowsError overload, because they call
 * the function pointer it stores in the module state. It also binds WindowsError on the module.
 * The pointer comes from a capsule in winwrap's native function table, and is taken only when the
 * capsule's name equals the expected signature string.
 */
#include "windows/volumes/raise_windows_error.h"

#include <cstring>

#include "windows/volumes/import.h"
#include "windows/volumes/module_state.h"
#include "windows/volumes/ref.h"
#include "windows/volumes/winwrap_api.h"

namespace volumes {
namespace {

constexpr char kWinwrap[] = "windows.winwrap";

RaiseWindowsErrorFunction FindRaiseWindowsError(PyObject* winwrap) {
  Ref table(PyObject_GetAttrString(winwrap, kNativeFunctionTable));
  PyObject* capsule = nullptr;
  // A missing table attribute is reported like a missing entry, as ImportError, while any other
  // error passes through.
  if (table) {
    // A borrowed reference, which stays valid while the table is held.
    capsule = PyDict_GetItemString(table.get(), kRaiseWindowsErrorName);
  } else if (PyErr_ExceptionMatches(PyExc_AttributeError)) {
    PyErr_Clear();
  } else {
    return nullptr;
  }
  if (capsule == nullptr || !PyCapsule_CheckExact(capsule)) {
    PyErr_Format(PyExc_ImportError,
                 "%s does not export expected native function %s", kWinwrap,
                 kRaiseWindowsErrorName);
    return nullptr;
  }
  const char* signature = PyCapsule_GetName(capsule);
  // The capsule's name carries the signature, so a pointer of another type is refused before any
  // cast.
  if (signature == nullptr ||
      std::strcmp(signature, kRaiseWindowsErrorSignature) != 0) {
    PyErr_Format(PyExc_TypeError,
                 "native function %s.%s has wrong signature "
                 "(expected %.500s, got %.500s)",
                 kWinwrap, kRaiseWindowsErrorName, kRaiseWindowsErrorSignature,
                 signature ? signature : "none");
    return nullptr;
  }
  // Passing the name just checked lets PyCapsule_GetPointer's own name check pass.
  return reinterpret_cast<RaiseWindowsErrorFunction>(
      PyCapsule_GetPointer(capsule, signature));
}

PyObject* Raise(PyObject* module, const RaiseWindowsErrorArgs* args) {
  // Always returns null with an error set, whether or not the host raised.
  PyObject* result = StateOf(module).raise_windows_error(0, args);
  // The host is relied on to raise; a result is released and reported.
  if (result != nullptr) {
    Py_DECREF(result);
    PyErr_SetString(PyExc_SystemError,
                    "RaiseWindowsError returned without raising");
  }
  return nullptr;
}

}  // namespace

bool BindWindowsErrors(PyObject* module) {
  Ref winwrap(ImportFrom("windows", "winwrap"));
  if (!winwrap) return false;
  RaiseWindowsErrorFunction raise = FindRaiseWindowsError(winwrap.get());
  if (raise == nullptr) return false;
  StateOf(module).raise_windows_error = raise;
  Ref windows_error(ImportFrom(kWinwrap, "WindowsError"));
  return windows_error && PyModule_AddObjectRef(module, "WindowsError",
                                                windows_error.get()) == 0;
}

PyObject* RaiseWindowsError(PyObject* module) { return Raise(module, nullptr); }

PyObject* RaiseWindowsError(PyObject* module, DWORD code) {
  const RaiseWindowsErrorArgs args{1, code};
  return Raise(module, &args);
}

}  // namespace volumes
