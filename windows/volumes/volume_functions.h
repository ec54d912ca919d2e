#ifndef PELKO_WINDOWS_VOLUMES_VOLUME_FUNCTIONS_H_
#define PELKO_WINDOWS_VOLUMES_VOLUME_FUNCTIONS_H_

// The module's Python-level functions: the enumeration of volume names, the
// volume identifier and the cached FAT test. Callers find them in the module
// namespace at each call.

#include <Python.h>

namespace volumes {

// Binds _ListVolumeNames, FindVolumeID, _VolumeIDFromSerialNumber and IsFAT
// in the module. False with the error set on failure.
bool AddVolumeFunctions(PyObject* module);

}  // namespace volumes

#endif  // PELKO_WINDOWS_VOLUMES_VOLUME_FUNCTIONS_H_
