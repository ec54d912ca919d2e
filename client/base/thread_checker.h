#ifndef PELKO_CLIENT_BASE_THREAD_CHECKER_H_
#define PELKO_CLIENT_BASE_THREAD_CHECKER_H_

#include <atomic>
#include <cstdint>
#include <string>

#include "client/base/location.h"
#include "client/base/thread_identity.h"

namespace pelko {

// Guards single-threaded state: remembers the thread that built it and
// reports calls from any other. The check is soft: a foreign call is logged at
// ERROR (and breaks into the debugger when that switch is on), then goes on.
class ThreadChecker {
 public:
  ThreadChecker();
  ThreadChecker(const ThreadChecker&) = delete;
  ThreadChecker& operator=(const ThreadChecker&) = delete;

  // Reports a call from a thread other than the constructing one, naming the
  // caller's `location` and both threads. Never stops the caller. Inline:
  // execution contexts check on every switch.
  void AssertCalledOnConstructionThread(const Location& location) const {
    if (disabled_.load(std::memory_order_relaxed)) return;
    if (CurrentThreadId() != thread_id_) {
      AssertCalledOnConstructionThread(location, ForeignCall());
    }
  }

  // Turns the check off for good; the owner's to call, on its thread.
  void Disable() { disabled_.store(true, std::memory_order_relaxed); }

 private:
  // The report, out of line. It shares the check's name, which its log line
  // carries.
  struct ForeignCall {};
  void AssertCalledOnConstructionThread(const Location& location,
                                        ForeignCall) const;

  const std::uint64_t thread_id_;
  const std::string thread_name_;
  std::atomic<bool> disabled_{false};
};

}  // namespace pelko

#endif  // PELKO_CLIENT_BASE_THREAD_CHECKER_H_
