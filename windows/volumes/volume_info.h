#ifndef PELKO_WINDOWS_VOLUMES_VOLUME_INFO_H_
#define PELKO_WINDOWS_VOLUMES_VOLUME_INFO_H_

#include <Python.h>

namespace volumes {

// Creates the class VolumeInfo, the host's cache of the machine's volumes,
// and binds what service.Singleton makes of it as the module's VolumeInfo.
// False with the error set on failure.
bool AddVolumeInfo(PyObject* module);

}  // namespace volumes

#endif  // PELKO_WINDOWS_VOLUMES_VOLUME_INFO_H_
