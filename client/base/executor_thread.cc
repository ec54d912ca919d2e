#include "client/base/executor_thread.h"

#include <atomic>
#include <utility>

#include "client/base/thread_executor_name.h"
#include "platform/win32/windows.h"

namespace pelko {
namespace {

std::atomic<std::int32_t> live_count{0};

thread_local ExecutorThread* current_executor_thread = nullptr;

// The debugger's thread-naming record, raised as exception 0x406D1388.
struct ThreadNameInfo {
  DWORD type;  // 0x1000
  const char* name;
  DWORD thread_id;  // 0xFFFFFFFF: the calling thread
  DWORD flags;
};

constexpr DWORD kSetThreadNameException = 0x406D1388;

// Names the calling thread for debuggers and the system's tools. On Windows
// the raise sits in a handler that swallows the exception; the platform
// layer here consumes it itself.
void SetThreadName(const std::string& name) {
  const ThreadNameInfo info{0x1000, name.c_str(), 0xFFFFFFFF, 0};
  RaiseException(kSetThreadNameException, 0, sizeof(info) / sizeof(ULONG_PTR),
                 reinterpret_cast<const ULONG_PTR*>(&info));
}

// The body of the thread. The executor's reference keeps it alive until the
// thread ends; `handle` is only recorded, since it may go first.
void ThreadMain(ExecutorThread* handle,
                const std::shared_ptr<ThreadExecutor>& executor) {
  current_executor_thread = handle;
  internal::SetCurrentThreadExecutorName(&executor->name());
  SetThreadName(executor->name());
  if (Tracer* const tracer = executor->tracer()) {
    tracer->RecordCurrentThread(executor->name());
  }
  executor->Run();
  internal::SetCurrentThreadExecutorName(nullptr);
  current_executor_thread = nullptr;
}

}  // namespace

ExecutorThread::ExecutorThread(const std::string& name, Tracer* tracer)
    : executor_(std::make_shared<ThreadExecutor>(name, tracer)),
      thread_(&ThreadMain, this, executor_),
      thread_key_(thread_.get_id()) {
  live_count.fetch_add(1);
}

ExecutorThread::~ExecutorThread() { Stop(); }

void ExecutorThread::Stop() {
  // A thread cannot wait for itself; it ends on its own once it has quit.
  const bool on_own_thread = std::this_thread::get_id() == thread_key_;
  bool detach = false;
  {
    absl::MutexLock lock(&mutex_);
    if (stopped_) {
      // Another call is ending the thread: wait until it has joined or
      // detached it, so that no caller, the destructor least of all, goes on
      // while `thread_` is still joinable. The thread itself must not wait,
      // since that call may be joining it.
      if (!on_own_thread) mutex_.Await(absl::Condition(&released_));
      return;
    }
    stopped_ = true;
    detach = detach_on_stop_ || on_own_thread;
  }
  // Only the call that set `stopped_` touches `thread_`; the mutex is not
  // held meanwhile, so that the thread's tasks may still call Stop or
  // Detach while it is being joined.
  if (detach) thread_.detach();
  executor_->Quit();
  if (!detach) thread_.join();
  live_count.fetch_sub(1);
  absl::MutexLock lock(&mutex_);
  released_ = true;
}

void ExecutorThread::Detach() {
  absl::MutexLock lock(&mutex_);
  detach_on_stop_ = true;
}

ExecutorThread* ExecutorThread::Current() { return current_executor_thread; }

std::int32_t ExecutorThread::LiveCount() { return live_count.load(); }

}  // namespace pelko
