#ifndef PELKO_BASE_TESTING_CHILD_PROCESS_H_
#define PELKO_BASE_TESTING_CHILD_PROCESS_H_

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace base::testing {

// What a child run of this test binary wrote and how it ended.
struct ChildResult {
  std::string output;  // standard output and standard error together
  int exit_code = -1;  // -1 when it did not exit normally
};

// Runs this test binary again with `environment` (assignments such as
// "A=1 B=x", or "-u NAME" to unset one) in front of it, running only the
// (possibly disabled) tests that `filter` names. For process-wide state that
// is set once, at load.
inline ChildResult RunTestsInChild(const std::string& environment,
                                   const std::string& filter) {
  ChildResult result;
  char self[4096];
  const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
  if (length <= 0) return result;
  self[length] = '\0';
  const std::string command = "env " + environment + " '" + self +
                              "' --gtest_also_run_disabled_tests"
                              " --gtest_filter='" +
                              filter + "' 2>&1";
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[4096];
  std::size_t read;
  while ((read = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0) {
    result.output.append(buffer, read);
  }
  const int status = pclose(pipe);
  if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
  return result;
}

}  // namespace base::testing

#endif  // PELKO_BASE_TESTING_CHILD_PROCESS_H_
