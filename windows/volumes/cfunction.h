#ifndef PELKO_WINDOWS_VOLUMES_CFUNCTION_H_
#define PELKO_WINDOWS_VOLUMES_CFUNCTION_H_

#include <Python.h>

namespace volumes {

// A function taking keywords as the PyCFunction that method tables hold; the
// detour through void(*)() keeps -Wcast-function-type quiet.
inline PyCFunction AsCFunction(PyCFunctionWithKeywords function) {
  return reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(function));
}

}  // namespace volumes

#endif  // PELKO_WINDOWS_VOLUMES_CFUNCTION_H_
