#include "windows/volumes/import.h"

#include "windows/volumes/ref.h"

namespace volumes {

PyObject* ImportFrom(const char* package, const char* name) {
  Ref fromlist(Py_BuildValue("(s)", name));
  if (!fromlist) return nullptr;
  Ref module(
      PyImport_ImportModuleLevel(package, nullptr, nullptr, fromlist.get(), 0));
  if (!module) return nullptr;
  PyObject* value = PyObject_GetAttrString(module.get(), name);
  if (value != nullptr || !PyErr_ExceptionMatches(PyExc_AttributeError)) {
    return value;
  }
  // As the from statement does: a submodule imported but not yet bound on
  // its package is taken from sys.modules.
  PyErr_Clear();
  Ref full_name(PyUnicode_FromFormat("%s.%s", package, name));
  if (!full_name) return nullptr;
  value = PyImport_GetModule(full_name.get());
  if (value == nullptr && !PyErr_Occurred()) {
    PyErr_Format(PyExc_ImportError, "cannot import name '%s' from '%s'", name,
                 package);
  }
  return value;
}

}  // namespace volumes
