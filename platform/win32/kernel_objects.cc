#include "platform/win32/kernel_objects.h"

#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "platform/win32/errhandlingapi.h"
#include "platform/win32/winerror.h"

namespace pelko::win32 {
namespace {

// Handle values step by 4 from 4, as Windows' do; never 0 nor -1.
constexpr std::uintptr_t kHandleStep = 4;

class KernelObjectTable {
 public:
  HANDLE Insert(std::shared_ptr<KernelObject> object) {
    std::lock_guard<std::mutex> lock(mutex_);
    next_value_ += kHandleStep;
    const HANDLE handle = reinterpret_cast<HANDLE>(next_value_);
    objects_.emplace(handle, std::move(object));
    return handle;
  }

  std::shared_ptr<KernelObject> Lookup(HANDLE handle) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = objects_.find(handle);
    return found == objects_.end() ? nullptr : found->second;
  }

  bool Remove(HANDLE handle) {
    std::shared_ptr<KernelObject> removed;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      const auto found = objects_.find(handle);
      if (found == objects_.end()) return false;
      removed = std::move(found->second);
      objects_.erase(found);
    }
    // The object may be destroyed here, outside the lock: its destructor may
    // close handles of its own.
    return true;
  }

 private:
  std::mutex mutex_;
  std::uintptr_t next_value_ = 0;
  std::unordered_map<HANDLE, std::shared_ptr<KernelObject>> objects_;
};

// Never destroyed: handles may be closed from threads and destructors that
// run during exit.
KernelObjectTable& Table() {
  static KernelObjectTable* table = new KernelObjectTable;
  return *table;
}

}  // namespace

KernelObject::~KernelObject() = default;

HANDLE InsertKernelObject(std::shared_ptr<KernelObject> object) {
  if (object == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return Table().Insert(std::move(object));
}

std::shared_ptr<KernelObject> LookupAnyKernelObject(HANDLE handle) {
  std::shared_ptr<KernelObject> object = Table().Lookup(handle);
  if (object == nullptr) SetInvalidHandleError();
  return object;
}

bool RemoveKernelObject(HANDLE handle) { return Table().Remove(handle); }

void SetInvalidHandleError() { SetLastError(ERROR_INVALID_HANDLE); }

}  // namespace pelko::win32
