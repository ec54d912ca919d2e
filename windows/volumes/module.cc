// The windows.volumes extension module: a cache of the machine's volumes for
// the host. Importing it binds the host's modules and builds the constants;
// it makes no Windows call and starts no thread.

#include <Python.h>

#include "windows/volumes/import.h"
#include "windows/volumes/module_state.h"
#include "windows/volumes/raise_windows_error.h"
#include "windows/volumes/ref.h"
#include "windows/volumes/volume_functions.h"
#include "windows/volumes/volume_info.h"
#include "windows/volumes/volume_queries.h"

namespace volumes {
namespace {

constexpr char kInitName[] = "init windows.volumes";

// Matches a volume GUID path from its start; group 1 is the GUID without its
// braces. Compiled ASCII-only: a GUID is hex digits and hyphens, and the
// table encodes it as ASCII.
constexpr char kVolumeNameGuidPattern[] = R"(\\\\\?\\Volume\{([\w-]+)\}\\)";

int Traverse(PyObject* module, visitproc visit, void* arg) {
  Py_VISIT(StateOf(module).fat_filesystems);
  Py_VISIT(StateOf(module).is_fat_cache);
  return 0;
}

int Clear(PyObject* module) {
  Py_CLEAR(StateOf(module).fat_filesystems);
  Py_CLEAR(StateOf(module).is_fat_cache);
  return 0;
}

void Free(void* module) { Clear(static_cast<PyObject*>(module)); }

PyModuleDef kModule = {
    PyModuleDef_HEAD_INIT,
    "volumes",
    "Volume information cache service.",
    sizeof(ModuleState),
    kVolumeQueryMethods,
    nullptr,
    Traverse,
    Clear,
    Free,
};

// Binds `value`, a new reference or null after a failure, as `name`.
bool AddOwned(PyObject* module, const char* name, PyObject* value) {
  if (value == nullptr) return false;
  if (PyModule_AddObject(module, name, value) < 0) {
    Py_DECREF(value);
    return false;
  }
  return true;
}

// Binds `from <package> import <name>` in the module under <name>.
bool AddImport(PyObject* module, const char* package, const char* name) {
  return AddOwned(module, name, ImportFrom(package, name));
}

PyObject* NewLogger(PyObject* module) {
  Ref logging(GetGlobal(module, "logging"));
  Ref name(PyModule_GetNameObject(module));
  if (!logging || !name) return nullptr;
  return PyObject_CallMethod(logging.get(), "getLogger", "O", name.get());
}

PyObject* NewDriveTypeMap(PyObject* module) {
  // Indexed by the Windows drive-type code, DRIVE_UNKNOWN to DRIVE_RAMDISK.
  static const char* const kDeviceTypes[] = {"UNKNOWN",  "UNKNOWN", "REMOVABLE",
                                             "INTERNAL", "NETWORK", "REMOVABLE",
                                             "RAM"};
  Ref volume_entry(GetGlobal(module, "volume_entry"));
  if (!volume_entry) return nullptr;
  Ref device_types(PyObject_GetAttrString(volume_entry.get(), "DeviceType"));
  Ref map(PyDict_New());
  if (!device_types || !map) return nullptr;
  long code = 0;
  for (const char* member : kDeviceTypes) {
    Ref key(PyLong_FromLong(code++));
    Ref value(PyObject_GetAttrString(device_types.get(), member));
    if (!key || !value ||
        PyDict_SetItem(map.get(), key.get(), value.get()) < 0) {
      return nullptr;
    }
  }
  return map.release();
}

PyObject* NewGuidMatcher(PyObject* module) {
  Ref re(GetGlobal(module, "re"));
  if (!re) return nullptr;
  Ref ascii(PyObject_GetAttrString(re.get(), "ASCII"));
  if (!ascii) return nullptr;
  return PyObject_CallMethod(re.get(), "compile", "sO", kVolumeNameGuidPattern,
                             ascii.get());
}

bool InitState(ModuleState& state) {
  Ref names(Py_BuildValue("(yy)", "fat32", "exfat"));
  if (!names) return false;
  state.fat_filesystems = PyFrozenSet_New(names.get());
  state.is_fat_cache = PyDict_New();
  return state.fat_filesystems != nullptr && state.is_fat_cache != nullptr;
}

bool InitModule(PyObject* module) {
  return BindWindowsErrors(module) &&
         AddOwned(module, "logging", PyImport_ImportModule("logging")) &&
         AddOwned(module, "re", PyImport_ImportModule("re")) &&
         AddImport(module, "common", "utils") &&
         AddImport(module, "common", "volume_entry") &&
         AddImport(module, "common.service", "service") &&
         AddImport(module, "platforms", "platform_utils") &&
         AddOwned(module, "LOGGER", NewLogger(module)) &&
         AddOwned(module, "DRIVE_TYPE_MAP", NewDriveTypeMap(module)) &&
         AddOwned(module, "VOLUME_NAME_GUID_MATCHER", NewGuidMatcher(module)) &&
         InitState(StateOf(module)) && AddVolumeFunctions(module) &&
         AddVolumeInfo(module);
}

}  // namespace
}  // namespace volumes

PyMODINIT_FUNC PyInit_volumes() {
  volumes::Ref module(PyModule_Create(&volumes::kModule));
  if (module && volumes::InitModule(module.get())) return module.release();
  if (!PyErr_Occurred()) {
    PyErr_SetString(PyExc_ImportError, volumes::kInitName);
  }
  _PyTraceback_Add(volumes::kInitName, "windows/volumes/module.cc", __LINE__);
  return nullptr;
}
