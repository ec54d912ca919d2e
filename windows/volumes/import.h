#ifndef PELKO_WINDOWS_VOLUMES_IMPORT_H_
#define PELKO_WINDOWS_VOLUMES_IMPORT_H_

#include <Python.h>

namespace volumes {

// `from <package> import <name>`, absolute: a new reference, or null with
// the import machinery's error ("cannot import name" for a missing name).
PyObject* ImportFrom(const char* package, const char* name);

}  // namespace volumes

#endif  // PELKO_WINDOWS_VOLUMES_IMPORT_H_
