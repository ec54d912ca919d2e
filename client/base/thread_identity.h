#ifndef PELKO_CLIENT_BASE_THREAD_IDENTITY_H_
#define PELKO_CLIENT_BASE_THREAD_IDENTITY_H_

#include <cstdint>
#include <string>

namespace pelko {

namespace internal {

// The calling thread's id once CurrentThreadId has asked the system; 0
// before. Constant-initialised, so that a read needs no guard.
inline thread_local std::uint32_t current_thread_id = 0;

// Asks the system for the calling thread's id and caches it.
std::uint32_t LoadCurrentThreadId();

}  // namespace internal

// The operating system's id of the calling thread. Inline and cached: thread
// checks ask for it on every switch of an execution context.
inline std::uint32_t CurrentThreadId() {
  const std::uint32_t id = internal::current_thread_id;
  return id != 0 ? id : internal::LoadCurrentThreadId();
}

// The name of the runtime thread executor that runs the calling thread;
// "NonPelkoThread" on every thread the runtime did not start.
std::string CurrentThreadName();

}  // namespace pelko

#endif  // PELKO_CLIENT_BASE_THREAD_IDENTITY_H_
