/*
 * Wraps a module's start-up so that any C++ exception becomes a pending ImportError and a null
 * result instead of escaping.
 */
#include "bindings/import_error.h"

#include <exception>

namespace pelko {
namespace bindings {

PyObject* CreateOrRaiseImportError(PyObject* (*create)()) {
  try {
    return create();
  } catch (pybind11::error_already_set& error) {
    PyErr_SetString(PyExc_ImportError, error.what());
  } catch (const std::exception& error) {
    PyErr_SetString(PyExc_ImportError, error.what());
  }
  return nullptr;
}

}  // namespace bindings
}  // namespace pelko
