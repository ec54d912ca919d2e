#ifndef PELKO_WINDOWS_VOLUMES_MODULE_STATE_H_
#define PELKO_WINDOWS_VOLUMES_MODULE_STATE_H_

#include <Python.h>

#include <initializer_list>

#include "windows/volumes/winwrap_api.h"

namespace volumes {

// What the module keeps natively, out of its Python namespace.
struct ModuleState {
  RaiseWindowsErrorFunction raise_windows_error;
  PyObject* fat_filesystems;  // frozenset of the FAT family's names
  PyObject* is_fat_cache;     // volume identifier -> bool, emptied by refreshes
};

ModuleState& StateOf(PyObject* module);

// A new reference to `name` in the module's namespace, else in the builtins;
// NameError when neither has it. Looked up at each use, so that a replacement
// assigned to the module attribute takes effect.
PyObject* GetGlobal(PyObject* module, const char* name);

// Calls `name` of the module namespace with `args`.
PyObject* CallGlobal(PyObject* module, const char* name,
                     std::initializer_list<PyObject*> args);

}  // namespace volumes

#endif  // PELKO_WINDOWS_VOLUMES_MODULE_STATE_H_
