/*
 * Emulates Win32 events on the Waitable base and the kernel-object table. CreateEventW makes an
 * Event and stores it under a new handle, registering named ones in a process-wide map of weak
 * pointers so later calls with the same name share it. SetEvent and ResetEvent look handles up as
 * Events, and WaitForMultipleObjects gathers Waitables for WaitForAny. An Event drops its name
 * from the map when its last reference goes.
 */
#include "platform/win32/synchapi.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/win32/errhandlingapi.h"
#include "platform/win32/kernel_objects.h"
#include "platform/win32/waitable.h"
#include "platform/win32/winerror.h"

namespace {

using pelko::win32::InsertKernelObject;
using pelko::win32::LookupKernelObject;
using pelko::win32::LookupWaitables;
using pelko::win32::Waitable;
using pelko::win32::WaitForAny;

// Its state is guarded by the mutex of its Waitable base. Set wakes waiters through the base, and
// a wait succeeds through TryAcquire.
class Event final : public Waitable {
 public:
  Event(bool manual_reset, bool signalled, std::u16string name)
      : manual_reset_(manual_reset),
        signalled_(signalled),
        name_(std::move(name)) {}
  ~Event() override;

  void Set() {
    std::lock_guard<std::mutex> lock(mutex());
    // Already signalled: every registered waiter has been woken since.
    if (signalled_) return;
    signalled_ = true;
    WakeWaiters();
  }

  void Reset() {
    std::lock_guard<std::mutex> lock(mutex());
    // Nobody is woken here, since waiters need waking only when the state turns signalled.
    signalled_ = false;
  }

 private:
  bool TryAcquire() override {
    // Auto-reset events consume the signal here, so of two waiters only the first to acquire
    // succeeds.
    if (!signalled_) return false;
    if (!manual_reset_) signalled_ = false;
    return true;
  }

  const bool manual_reset_;
  bool signalled_;
  const std::u16string name_;
};

// The named events with an open handle, by name.
class EventNames {
 public:
  // The event of `name`, and whether it existed; `create` makes a new one.
  template <typename Create>
  std::pair<std::shared_ptr<Event>, bool> FindOrCreate(
      const std::u16string& name, Create create) {
    std::lock_guard<std::mutex> lock(mutex_);
    // operator[] inserts an empty weak pointer for a new name. lock() on it, or on one whose event
    // has died, gives null, and the slot is reused.
    std::weak_ptr<Event>& entry = events_[name];
    if (std::shared_ptr<Event> existing = entry.lock()) {
      return {std::move(existing), true};
    }
    std::shared_ptr<Event> event = create();
    entry = event;
    return {std::move(event), false};
  }

  // Drops the entry of `name` unless a newer event took it over.
  void Forget(const std::u16string& name) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = events_.find(name);
    // An event's count can reach zero, and FindOrCreate can install a replacement under the name,
    // before the old event's destructor calls Forget; erasing only expired entries keeps the
    // replacement.
    if (found != events_.end() && found->second.expired()) {
      events_.erase(found);
    }
  }

 private:
  std::mutex mutex_;
  std::map<std::u16string, std::weak_ptr<Event>> events_;
};

// Never destroyed: events may go during exit.
EventNames& Names() {
  static EventNames* names = new EventNames;
  return *names;
}

Event::~Event() {
  // Unnamed events were never registered, so only named ones have an entry to drop.
  if (!name_.empty()) Names().Forget(name_);
}

}  // namespace

HANDLE CreateEventW(LPSECURITY_ATTRIBUTES /*lpEventAttributes*/,
                    BOOL bManualReset, BOOL bInitialState, LPCWSTR lpName) {
  const auto create = [&](std::u16string name) {
    return std::make_shared<Event>(bManualReset != FALSE,
                                   bInitialState != FALSE, std::move(name));
  };
  // Null or empty names make a private event outside the name map.
  if (lpName == nullptr || *lpName == u'\0') {
    SetLastError(ERROR_SUCCESS);
    return InsertKernelObject(create(u""));
  }
  std::u16string name(lpName);
  // A name of exactly MAX_PATH units is accepted; one more is refused before the map is touched.
  if (name.size() > MAX_PATH) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return nullptr;
  }
  // create runs only when no live event has the name, so a later caller's initial state and reset
  // mode are ignored.
  auto [event, existed] =
      Names().FindOrCreate(name, [&] { return create(name); });
  const HANDLE handle = InsertKernelObject(std::move(event));
  // ERROR_ALREADY_EXISTS comes with a valid new handle; it does not mark a failure.
  SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return handle;
}

BOOL SetEvent(HANDLE hEvent) {
  const std::shared_ptr<Event> event = LookupKernelObject<Event>(hEvent);
  // A handle that is closed, null or not an Event gives null. The error the caller sees comes from
  // LookupKernelObject, since nothing in this function sets one.
  if (event == nullptr) return FALSE;
  event->Set();
  return TRUE;
}

BOOL ResetEvent(HANDLE hEvent) {
  const std::shared_ptr<Event> event = LookupKernelObject<Event>(hEvent);
  if (event == nullptr) return FALSE;
  event->Reset();
  return TRUE;
}

DWORD WaitForMultipleObjects(DWORD nCount, const HANDLE* lpHandles,
                             BOOL bWaitAll, DWORD dwMilliseconds) {
  // This is refused before the handles are examined, so even bad handles give ERROR_NOT_SUPPORTED.
  if (bWaitAll != FALSE) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return WAIT_FAILED;
  }
  const std::optional<std::vector<std::shared_ptr<Waitable>>> objects =
      LookupWaitables(nCount, lpHandles, MAXIMUM_WAIT_OBJECTS);
  // Zero handles, more than 64, or one that cannot be waited on end here, with the error already
  // set by LookupWaitables.
  if (!objects) return WAIT_FAILED;
  const std::optional<std::size_t> index = WaitForAny(*objects, dwMilliseconds);
  if (!index) return WAIT_TIMEOUT;
  // Index 2 of the array gives WAIT_OBJECT_0 + 2, that is 2.
  return WAIT_OBJECT_0 + static_cast<DWORD>(*index);
}
