#ifndef PELKO_WINDOWS_VOLUMES_REF_H_
#define PELKO_WINDOWS_VOLUMES_REF_H_

#include <Python.h>

#include <memory>

namespace volumes {

struct DecRef {
  void operator()(PyObject* object) const { Py_DECREF(object); }
};

// An owned reference: released on every exit, so that error paths stay short.
using Ref = std::unique_ptr<PyObject, DecRef>;

// A new reference to `object`.
inline Ref NewRef(PyObject* object) {
  Py_INCREF(object);
  return Ref(object);
}

}  // namespace volumes

#endif  // PELKO_WINDOWS_VOLUMES_REF_H_
