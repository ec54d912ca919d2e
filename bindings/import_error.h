#ifndef PELKO_BINDINGS_IMPORT_ERROR_H_
#define PELKO_BINDINGS_IMPORT_ERROR_H_

#include <pybind11/pybind11.h>

namespace pelko {
namespace bindings {

// Runs `create`, a module's start-up, and returns the module it makes. An
// exception that leaves `create` becomes a pending ImportError carrying the
// exception's description: for a Python error the binding library's (type,
// message and Python frames), for any other the exception's own text; the
// result is then null.
PyObject* CreateOrRaiseImportError(PyObject* (*create)());

}  // namespace bindings
}  // namespace pelko

#endif  // PELKO_BINDINGS_IMPORT_ERROR_H_
