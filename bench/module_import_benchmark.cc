// Wall time of `import pelko` in a fresh interpreter, which registers every
// schema file of the module at load, against a bare interpreter start.

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace pelko {
namespace {

// Debian's interpreter, the one the module is built for.
constexpr char kInterpreter[] = "/usr/bin/python3";

// The build's python/ directory, where the module lands: a sibling of the
// directory that holds this benchmark.
std::string ModuleDirectory() {
  const std::filesystem::path self =
      std::filesystem::read_symlink("/proc/self/exe");
  return (self.parent_path().parent_path() / "python").string();
}

// Runs `python3 -c <code>` with the module directory on PYTHONPATH. Returns
// whether the interpreter exited with status 0.
bool RunInterpreter(const std::string& code,
                    const std::vector<std::string>& environment) {
  std::vector<char*> argv = {const_cast<char*>(kInterpreter),
                             const_cast<char*>("-c"),
                             const_cast<char*>(code.c_str()), nullptr};
  std::vector<char*> envp;
  for (const std::string& entry : environment) {
    envp.push_back(const_cast<char*>(entry.c_str()));
  }
  envp.push_back(nullptr);

  pid_t child = 0;
  if (posix_spawn(&child, kInterpreter, nullptr, nullptr, argv.data(),
                  envp.data()) != 0) {
    return false;
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// This process's environment with PYTHONPATH replaced by the module
// directory.
std::vector<std::string> InterpreterEnvironment() {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (std::string(*entry).rfind("PYTHONPATH=", 0) != 0) {
      environment.emplace_back(*entry);
    }
  }
  environment.push_back("PYTHONPATH=" + ModuleDirectory());
  return environment;
}

void RunInterpreterLoop(benchmark::State& state, const std::string& code) {
  const std::vector<std::string> environment = InterpreterEnvironment();
  for (auto _ : state) {
    if (!RunInterpreter(code, environment)) {
      state.SkipWithError(("python3 -c \"" + code + "\" failed").c_str());
      break;
    }
  }
}

// Baseline: the interpreter starts and exits.
void BM_BareInterpreterStart(benchmark::State& state) {
  RunInterpreterLoop(state, "pass");
}
BENCHMARK(BM_BareInterpreterStart)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_ImportPelko(benchmark::State& state) {
  RunInterpreterLoop(state, "import pelko");
}
BENCHMARK(BM_ImportPelko)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace pelko
