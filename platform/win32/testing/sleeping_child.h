#ifndef PELKO_PLATFORM_WIN32_TESTING_SLEEPING_CHILD_H_
#define PELKO_PLATFORM_WIN32_TESTING_SLEEPING_CHILD_H_

#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <cstdint>

extern char** environ;

namespace pelko::win32::testing {

// A child process running `sleep` (found on PATH) until it is dropped; id 0
// when it could not be started. It runs the test binary's image until its
// exec has happened.
class SleepingChild {
 public:
  SleepingChild() {
    char program[] = "sleep";
    char seconds[] = "30";
    char* argv[] = {program, seconds, nullptr};
    if (posix_spawnp(&pid_, "sleep", nullptr, nullptr, argv, environ) != 0) {
      pid_ = 0;
    }
  }
  SleepingChild(const SleepingChild&) = delete;
  SleepingChild& operator=(const SleepingChild&) = delete;
  ~SleepingChild() {
    if (pid_ == 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }

  std::uint32_t id() const { return static_cast<std::uint32_t>(pid_); }

 private:
  pid_t pid_ = 0;
};

}  // namespace pelko::win32::testing

#endif  // PELKO_PLATFORM_WIN32_TESTING_SLEEPING_CHILD_H_
