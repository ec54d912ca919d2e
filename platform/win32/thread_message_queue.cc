/*
 * Gives each thread a message queue on first use and publishes its kernel-object handle in a
 * process-wide table keyed by thread id, so another thread can find the queue and post to it. Post
 * and Peek both work under the waitable's mutex(), and the queue counts as signalled while it is
 * not empty. The thread_local owner removes the table entry and closes the handle when its thread
 * ends.
 */
#include "platform/win32/thread_message_queue.h"

#include <mutex>
#include <unordered_map>

#include "platform/win32/handleapi.h"
#include "platform/win32/kernel_objects.h"
#include "platform/win32/processthreadsapi.h"

namespace pelko::win32 {
namespace {

// The handles of the threads' queues, by thread id.
class QueueHandles {
 public:
  void Add(DWORD thread_id, HANDLE handle) {
    std::lock_guard<std::mutex> lock(mutex_);
    handles_[thread_id] = handle;
  }
  void Remove(DWORD thread_id) {
    std::lock_guard<std::mutex> lock(mutex_);
    handles_.erase(thread_id);
  }
  HANDLE Find(DWORD thread_id) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = handles_.find(thread_id);
    return found == handles_.end() ? nullptr : found->second;
  }

 private:
  std::mutex mutex_;
  std::unordered_map<DWORD, HANDLE> handles_;
};

// Never destroyed: threads end during exit too.
QueueHandles& Handles() {
  static QueueHandles* handles = new QueueHandles;
  return *handles;
}

// The calling thread's queue, published by thread id for its life.
class OwnQueue {
 public:
  // Members initialize in declaration order, so queue_ exists before InsertKernelObject registers
  // it.
  OwnQueue()
      : queue_(std::make_shared<ThreadMessageQueue>()),
        handle_(InsertKernelObject(queue_)),
        thread_id_(GetCurrentThreadId()) {
    Handles().Add(thread_id_, handle_);
  }
  OwnQueue(const OwnQueue&) = delete;
  OwnQueue& operator=(const OwnQueue&) = delete;
  ~OwnQueue() {
    // The entry leaves the table before the handle is closed, so lookups stop seeing the handle
    // before it goes.
    Handles().Remove(thread_id_);
    CloseHandle(handle_);
  }

  const std::shared_ptr<ThreadMessageQueue>& queue() const { return queue_; }

 private:
  const std::shared_ptr<ThreadMessageQueue> queue_;
  const HANDLE handle_;
  const DWORD thread_id_;
};

OwnQueue& Own() {
  thread_local OwnQueue own;
  return own;
}

bool InFilter(UINT message, UINT min, UINT max) {
  // When both bounds are 0, every message matches. Otherwise the range is inclusive: min 5 and max
  // 5 match only message 5, and a min above the max matches nothing.
  return (min == 0 && max == 0) || (min <= message && message <= max);
}

}  // namespace

void ThreadMessageQueue::Post(const MSG& message) {
  std::lock_guard<std::mutex> lock(mutex());
  messages_.push_back(message);
  // Waiters sleep only while the queue is empty.
  if (messages_.size() == 1) WakeWaiters();
}

bool ThreadMessageQueue::Peek(MSG* message, UINT min, UINT max, bool remove) {
  std::lock_guard<std::mutex> lock(mutex());
  for (auto it = messages_.begin(); it != messages_.end(); ++it) {
    if (!InFilter(it->message, min, max)) continue;
    *message = *it;
    // The function returns right after the erase, because the erase invalidates `it`.
    if (remove) messages_.erase(it);
    return true;
  }
  return false;
}

const std::shared_ptr<ThreadMessageQueue>& CurrentThreadMessageQueue() {
  return Own().queue();
}

std::shared_ptr<ThreadMessageQueue> FindThreadMessageQueue(DWORD thread_id) {
  const HANDLE handle = Handles().Find(thread_id);
  // The result is null when the thread has not used its queue yet or has already ended.
  if (handle == nullptr) return nullptr;
  return LookupKernelObject<ThreadMessageQueue>(handle);
}

}  // namespace pelko::win32
