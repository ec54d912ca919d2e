#ifndef PELKO_CLIENT_BASE_YIELD_HANDLE_H_
#define PELKO_CLIENT_BASE_YIELD_HANDLE_H_

#include <cstdint>

namespace pelko {

// Pairs one ExecutionContext::Yield with the Resume that continues it. The
// code that yields owns the handle and shares it with whoever resumes; a
// Resume that comes first is remembered here, and the Yield then does not
// suspend. A handle belongs to one run of one function.
struct YieldHandle {
  bool yielded = false;
  bool resumed = false;
  std::int64_t generation = 0;  // the run that yielded
};

}  // namespace pelko

#endif  // PELKO_CLIENT_BASE_YIELD_HANDLE_H_
