#ifndef PELKO_CLIENT_BASE_THREAD_EXECUTOR_NAME_H_
#define PELKO_CLIENT_BASE_THREAD_EXECUTOR_NAME_H_

#include <string>

namespace pelko::internal {

// The per-thread slot through which a runtime thread names the executor that
// runs it. A thread executor points it at its name on its own thread while
// the thread runs; every other thread (host threads included) leaves it null.
void SetCurrentThreadExecutorName(const std::string* name);
const std::string* CurrentThreadExecutorName();

}  // namespace pelko::internal

#endif  // PELKO_CLIENT_BASE_THREAD_EXECUTOR_NAME_H_
