#ifndef PELKO_WINDOWS_VOLUMES_VOLUME_TABLE_H_
#define PELKO_WINDOWS_VOLUMES_VOLUME_TABLE_H_

#include <Python.h>

namespace volumes {

// VolumeInfo._PopulateVolumeTable(self, current_volume_ids): one refresh of
// the table under the instance's lock, unless `current_volume_ids` is stale.
// Returns the generation token current when it ends.
PyObject* PopulateVolumeTable(PyObject* module, PyObject* args,
                              PyObject* kwargs);

}  // namespace volumes

#endif  // PELKO_WINDOWS_VOLUMES_VOLUME_TABLE_H_
