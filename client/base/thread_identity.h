#ifndef PELKO_CLIENT_BASE_THREAD_IDENTITY_H_
#define PELKO_CLIENT_BASE_THREAD_IDENTITY_H_

#include <cstdint>
#include <string>

namespace pelko {

// The operating system's id of the calling thread.
std::uint32_t CurrentThreadId();

// The name of the runtime thread executor that runs the calling thread;
// "NonPelkoThread" on every thread the runtime did not start.
std::string CurrentThreadName();

}  // namespace pelko

#endif  // PELKO_CLIENT_BASE_THREAD_IDENTITY_H_
