/*
 * Holds, per thread, a borrowed pointer to the name of the executor that runs that thread; it
 * stays null until set.
 */
#include "client/base/thread_executor_name.h"

namespace pelko::internal {
namespace {

thread_local const std::string* current_thread_executor_name = nullptr;

}  // namespace

void SetCurrentThreadExecutorName(const std::string* name) {
  current_thread_executor_name = name;
}

const std::string* CurrentThreadExecutorName() {
  return current_thread_executor_name;
}

}  // namespace pelko::internal
