// Stand-in for the host's windows.winwrap: WindowsError, an OSError that
// carries the Win32 error code as `winerror`, and the native
// RaiseWindowsError that windows.volumes binds at import.

#include <Python.h>

#include "platform/win32/errhandlingapi.h"
#include "windows/volumes/winwrap_api.h"

namespace {

PyObject* windows_error_class;  // lives as long as the process

PyObject* WindowsErrorStr(PyObject* self) {
  PyObject* code = PyObject_GetAttrString(self, "winerror");
  if (code == nullptr) return nullptr;
  PyObject* text = PyUnicode_FromFormat("[WinError %S] Windows error", code);
  Py_DECREF(code);
  return text;
}

// Without a code it reports the calling thread's last error, as the host's
// does: the layer is one shared object, so that is the caller's.
PyObject* RaiseWindowsError(int, const volumes::RaiseWindowsErrorArgs* args) {
  const DWORD code =
      args != nullptr && args->given ? args->code : GetLastError();
  PyObject* error = PyObject_CallFunction(windows_error_class, "Os", Py_None,
                                          "Windows error");
  if (error == nullptr) return nullptr;
  PyObject* winerror = PyLong_FromUnsignedLong(code);
  if (winerror != nullptr &&
      PyObject_SetAttrString(error, "winerror", winerror) == 0) {
    PyErr_SetObject(windows_error_class, error);
  }
  Py_XDECREF(winerror);
  Py_DECREF(error);
  return nullptr;
}

PyType_Slot kWindowsErrorSlots[] = {
    {Py_tp_str, reinterpret_cast<void*>(WindowsErrorStr)},
    {Py_tp_doc, const_cast<char*>("A failed Windows call; winerror holds "
                                  "its Win32 error code.")},
    {0, nullptr},
};

PyType_Spec kWindowsErrorType = {
    "windows.winwrap.WindowsError",
    0,
    0,
    Py_TPFLAGS_DEFAULT | Py_TPFLAGS_BASETYPE,
    kWindowsErrorSlots,
};

PyObject* NativeFunctions() {
  PyObject* capsule =
      PyCapsule_New(reinterpret_cast<void*>(RaiseWindowsError),
                    volumes::kRaiseWindowsErrorSignature, nullptr);
  if (capsule == nullptr) return nullptr;
  return Py_BuildValue("{s:N}", volumes::kRaiseWindowsErrorName, capsule);
}

PyModuleDef kModule = {
    PyModuleDef_HEAD_INIT,
    "winwrap",
    "Stand-in for the host's Windows helpers.",
    -1,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

}  // namespace

PyMODINIT_FUNC PyInit_winwrap() {
  PyObject* module = PyModule_Create(&kModule);
  if (module == nullptr) return nullptr;
  windows_error_class =
      PyType_FromSpecWithBases(&kWindowsErrorType, PyExc_OSError);
  PyObject* native_functions = NativeFunctions();
  const bool added =
      windows_error_class != nullptr && native_functions != nullptr &&
      PyModule_AddObjectRef(module, "WindowsError", windows_error_class) == 0 &&
      PyModule_AddObjectRef(module, volumes::kNativeFunctionTable,
                            native_functions) == 0;
  Py_XDECREF(native_functions);
  if (!added) {
    Py_DECREF(module);
    return nullptr;
  }
  return module;
}
