#ifndef PELKO_PLATFORM_WIN32_WAITABLE_H_
#define PELKO_PLATFORM_WIN32_WAITABLE_H_

// Kernel objects that a wait can be satisfied by (events, thread message
// queues), and the wait for any one of them.
//
// A waiting thread sleeps on a condition of its own, registered with each
// object it waits on; an object wakes only the waiters registered with it
// when it becomes signalled. Idle waiters therefore cost nothing, however
// many there are.

#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/win32/kernel_objects.h"
#include "platform/win32/windef.h"

namespace pelko::win32 {

class Waiter;

class Waitable : public KernelObject {
 public:
  ~Waitable() override;

 protected:
  // Guards the subclass's signal state and the registered waiters.
  std::mutex& mutex() { return mutex_; }

  // Wakes every registered waiter; the subclass calls it, holding mutex(),
  // when its state may now satisfy a wait.
  void WakeWaiters();

 private:
  friend std::optional<std::size_t> WaitForAny(
      const std::vector<std::shared_ptr<Waitable>>& objects,
      DWORD milliseconds);

  // Whether a wait is satisfied now, taking what the wait takes (an
  // auto-reset event resets). Called with mutex() held.
  virtual bool TryAcquire() = 0;

  std::mutex mutex_;
  std::vector<Waiter*> waiters_;
};

// Waits until one of `objects` is signalled and acquires it. Returns the
// index of the object acquired, the lowest signalled when the objects are
// looked at, or nullopt once `milliseconds` have passed (INFINITE: never).
// Zero milliseconds looks once without sleeping.
std::optional<std::size_t> WaitForAny(
    const std::vector<std::shared_ptr<Waitable>>& objects, DWORD milliseconds);

// Looks up the waitable object of every handle. Fails with
// ERROR_INVALID_PARAMETER when `count` is 0 or above `max_count` or `handles`
// is null, and with ERROR_INVALID_HANDLE for a handle that names no waitable
// object.
std::optional<std::vector<std::shared_ptr<Waitable>>> LookupWaitables(
    DWORD count, const HANDLE* handles, DWORD max_count);

}  // namespace pelko::win32

#endif  // PELKO_PLATFORM_WIN32_WAITABLE_H_
