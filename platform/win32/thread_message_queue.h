#ifndef PELKO_PLATFORM_WIN32_THREAD_MESSAGE_QUEUE_H_
#define PELKO_PLATFORM_WIN32_THREAD_MESSAGE_QUEUE_H_

// The message queue of a thread: a kernel object, signalled while it holds a
// message, so that a wait can include it.

#include <deque>
#include <memory>
#include <mutex>

#include "platform/win32/waitable.h"
#include "platform/win32/windef.h"
#include "platform/win32/winuser.h"

namespace pelko::win32 {

class ThreadMessageQueue final : public Waitable {
 public:
  void Post(const MSG& message);

  // Takes the oldest message numbered in [min, max] (both 0: any) into
  // `message`, removing it when `remove`; false when there is none.
  bool Peek(MSG* message, UINT min, UINT max, bool remove);

 private:
  bool TryAcquire() override { return !messages_.empty(); }

  std::deque<MSG> messages_;
};

// The calling thread's queue, made on first use; the table drops it when
// the thread ends.
const std::shared_ptr<ThreadMessageQueue>& CurrentThreadMessageQueue();

// The queue of the thread with id `thread_id`, null when it has none.
std::shared_ptr<ThreadMessageQueue> FindThreadMessageQueue(DWORD thread_id);

}  // namespace pelko::win32

#endif  // PELKO_PLATFORM_WIN32_THREAD_MESSAGE_QUEUE_H_
