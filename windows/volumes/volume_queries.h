#ifndef PELKO_WINDOWS_VOLUMES_VOLUME_QUERIES_H_
#define PELKO_WINDOWS_VOLUMES_VOLUME_QUERIES_H_

// The module's three volume queries: thin wrappers over the Windows calls
// that return plain Python values. The volume table and IsFAT call them
// directly, not through the module namespace.

#include <Python.h>

namespace volumes {

// (volume_label, serial_number, component_length, flags, filesystem) of the
// volume of an open handle.
PyObject* GetVolumeInformationByHandle(PyObject* module, PyObject* handle);

// The same tuple for the volume whose root is `path`, a str.
PyObject* GetVolumeInformation(PyObject* module, PyObject* path);

// The mount paths of the volume named by its GUID path, possibly none.
PyObject* GetVolumePathNamesForVolumeName(PyObject* module,
                                          PyObject* guid_path);

// The module's method table: the three queries and the sentinel.
extern PyMethodDef kVolumeQueryMethods[];

}  // namespace volumes

#endif  // PELKO_WINDOWS_VOLUMES_VOLUME_QUERIES_H_
