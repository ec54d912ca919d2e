/*
 * Reaches the module's native state, and resolves names as Python code in the module would: module
 * namespace first, then builtins.
 */
#include "windows/volumes/module_state.h"

#include "windows/volumes/ref.h"

namespace volumes {

ModuleState& StateOf(PyObject* module) {
  return *static_cast<ModuleState*>(PyModule_GetState(module));
}

PyObject* GetGlobal(PyObject* module, const char* name) {
  Ref key(PyUnicode_InternFromString(name));
  if (!key) return nullptr;
  for (PyObject* scope : {PyModule_GetDict(module), PyEval_GetBuiltins()}) {
    // A borrowed reference; null without an error means absent, so the next scope is tried.
    PyObject* value = PyDict_GetItemWithError(scope, key.get());
    if (value != nullptr) return NewRef(value).release();
    if (PyErr_Occurred()) return nullptr;
  }
  PyErr_Format(PyExc_NameError, "name '%s' is not defined", name);
  return nullptr;
}

PyObject* CallGlobal(PyObject* module, const char* name,
                     std::initializer_list<PyObject*> args) {
  Ref function(GetGlobal(module, name));
  if (!function) return nullptr;
  // The initializer list's contiguous storage serves as the argument array, with its size as the
  // argument count.
  return PyObject_Vectorcall(function.get(),
                             const_cast<PyObject**>(args.begin()), args.size(),
                             nullptr);
}

}  // namespace volumes
