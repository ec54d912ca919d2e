#include "platform/win32/waitable.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <utility>

#include "platform/win32/errhandlingapi.h"
#include "platform/win32/synchapi.h"
#include "platform/win32/winerror.h"

namespace pelko::win32 {

// One waiting thread's condition: set by any object it is registered with.
class Waiter {
 public:
  void Wake() {
    std::lock_guard<std::mutex> lock(mutex_);
    woken_ = true;
    condition_.notify_one();
  }

  // Sleeps until woken or until `deadline` (none: no limit); false on
  // timeout. Consumes the wake-up.
  bool Sleep(
      const std::optional<std::chrono::steady_clock::time_point>& deadline) {
    std::unique_lock<std::mutex> lock(mutex_);
    const auto woken = [this] { return woken_; };
    if (deadline) {
      if (!condition_.wait_until(lock, *deadline, woken)) return false;
    } else {
      condition_.wait(lock, woken);
    }
    woken_ = false;
    return true;
  }

 private:
  std::mutex mutex_;
  std::condition_variable condition_;
  bool woken_ = false;
};

Waitable::~Waitable() = default;

void Waitable::WakeWaiters() {
  for (Waiter* waiter : waiters_) waiter->Wake();
}

std::optional<std::size_t> WaitForAny(
    const std::vector<std::shared_ptr<Waitable>>& objects, DWORD milliseconds) {
  std::optional<std::chrono::steady_clock::time_point> deadline;
  if (milliseconds != INFINITE) {
    deadline = std::chrono::steady_clock::now() +
               std::chrono::milliseconds(milliseconds);
  }
  Waiter waiter;
  // Unregisters the waiter from the objects it was registered with, in
  // order, however the wait ends. (A local class has the function's access.)
  struct Registration {
    const std::vector<std::shared_ptr<Waitable>>& objects;
    Waiter* waiter;
    std::size_t count = 0;
    ~Registration() {
      for (std::size_t i = 0; i < count; ++i) {
        Waitable& object = *objects[i];
        std::lock_guard<std::mutex> lock(object.mutex_);
        auto& waiters = object.waiters_;
        waiters.erase(std::find(waiters.begin(), waiters.end(), waiter));
      }
    }
  } registered{objects, &waiter};
  while (true) {
    for (std::size_t i = 0; i < objects.size(); ++i) {
      Waitable& object = *objects[i];
      std::lock_guard<std::mutex> lock(object.mutex_);
      if (object.TryAcquire()) return i;
      // A zero wait looks once and never sleeps: no need to register.
      if (milliseconds != 0 && i == registered.count) {
        object.waiters_.push_back(&waiter);
        ++registered.count;
      }
    }
    if (milliseconds == 0 || !waiter.Sleep(deadline)) return std::nullopt;
  }
}

std::optional<std::vector<std::shared_ptr<Waitable>>> LookupWaitables(
    DWORD count, const HANDLE* handles, DWORD max_count) {
  if (count == 0 || count > max_count || handles == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return std::nullopt;
  }
  std::vector<std::shared_ptr<Waitable>> objects;
  objects.reserve(count);
  for (DWORD i = 0; i < count; ++i) {
    std::shared_ptr<Waitable> object = LookupKernelObject<Waitable>(handles[i]);
    if (object == nullptr) return std::nullopt;
    objects.push_back(std::move(object));
  }
  return objects;
}

}  // namespace pelko::win32
