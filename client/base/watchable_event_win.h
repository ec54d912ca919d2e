#ifndef PELKO_CLIENT_BASE_WATCHABLE_EVENT_WIN_H_
#define PELKO_CLIENT_BASE_WATCHABLE_EVENT_WIN_H_

#include "platform/win32/windows.h"

namespace pelko {

// A manual-reset event that a message loop can watch: set from any thread,
// it stays signalled until reset.
//
//   WatchableEvent wake;
//   if (!wake.Init()) return false;
//   loop->WatchHandle(wake.handle(), MessageLoop::kWatchPersistent, ...);
class WatchableEvent {
 public:
  WatchableEvent() = default;
  // A named event: every WatchableEvent of one name shares one event while
  // any of them is open. `name` must outlive Init.
  explicit WatchableEvent(const WCHAR* name) : name_(name) {}
  WatchableEvent(const WatchableEvent&) = delete;
  WatchableEvent& operator=(const WatchableEvent&) = delete;
  // Closes the handle, if Init made one.
  ~WatchableEvent();

  // Creates the event, not signalled. On failure logs "Can't create event: "
  // and the system's error, and returns false; handle() stays null.
  bool Init();

  HANDLE handle() const { return handle_; }
  void Set() { SetEvent(handle_); }
  void Reset() { ResetEvent(handle_); }

 private:
  HANDLE handle_ = nullptr;
  const WCHAR* name_ = nullptr;
};

}  // namespace pelko

#endif  // PELKO_CLIENT_BASE_WATCHABLE_EVENT_WIN_H_
