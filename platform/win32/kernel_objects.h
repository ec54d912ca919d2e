#ifndef PELKO_PLATFORM_WIN32_KERNEL_OBJECTS_H_
#define PELKO_PLATFORM_WIN32_KERNEL_OBJECTS_H_

// The layer's one table of kernel objects: every HANDLE that CloseHandle
// closes (events, waits, thread message queues, files, searches) lives here.
//
// A handle names one entry from InsertKernelObject until CloseHandle; values
// are never reused, so a stale handle is reported as invalid rather than
// reaching a newer object. Closing removes the table's reference only: a
// caller that looked the object up keeps it alive until it lets go, as a
// Windows wait keeps its object across a concurrent close.

#include <memory>

#include "platform/win32/windef.h"

namespace pelko::win32 {

// Base of every object that a handle names.
class KernelObject {
 public:
  KernelObject() = default;
  KernelObject(const KernelObject&) = delete;
  KernelObject& operator=(const KernelObject&) = delete;
  virtual ~KernelObject();
};

// Adds `object` to the table and returns its new handle, never null nor
// INVALID_HANDLE_VALUE. A null `object` gets no handle: null, with
// ERROR_INVALID_PARAMETER.
HANDLE InsertKernelObject(std::shared_ptr<KernelObject> object);

// The object of `handle`, of any type; null, with ERROR_INVALID_HANDLE,
// when the table holds none.
std::shared_ptr<KernelObject> LookupAnyKernelObject(HANDLE handle);

// The object of `handle` if it is a T; null, with ERROR_INVALID_HANDLE,
// when the table holds none or one of another type.
template <class T>
std::shared_ptr<T> LookupKernelObject(HANDLE handle);

// Removes `handle` from the table; false when it held none. Sets no error:
// CloseHandle does.
bool RemoveKernelObject(HANDLE handle);

// Details.

// Sets ERROR_INVALID_HANDLE (kept out of line so this header stays small).
void SetInvalidHandleError();

template <class T>
std::shared_ptr<T> LookupKernelObject(HANDLE handle) {
  std::shared_ptr<T> typed =
      std::dynamic_pointer_cast<T>(LookupAnyKernelObject(handle));
  if (typed == nullptr) SetInvalidHandleError();
  return typed;
}

}  // namespace pelko::win32

#endif  // PELKO_PLATFORM_WIN32_KERNEL_OBJECTS_H_
