/*
 * Answers thread-identity queries: the system thread id is fetched once per thread and cached, and
 * the executor name falls back to a fixed string.
 */
#include "client/base/thread_identity.h"

#include "client/base/thread_executor_name.h"
#include "platform/win32/windows.h"

namespace pelko {

std::uint32_t internal::LoadCurrentThreadId() {
  internal::current_thread_id = GetCurrentThreadId();
  return internal::current_thread_id;
}

std::string CurrentThreadName() {
  const std::string* name = internal::CurrentThreadExecutorName();
  return name != nullptr ? *name : "NonPelkoThread";
}

}  // namespace pelko
