/*
 * Tests the Toolhelp snapshot functions against this test process and a sleeping child process.
 * The helpers take a process or module snapshot, walk it from First through Next until a call
 * returns FALSE, copy each entry into a vector and close the handle; the tests then look entries
 * up by process ID or path. The process tests check the parent, file name, thread count and
 * priority of this process, the name of an exec'd child, walk restarts and argument errors. The
 * module tests check image paths and address ranges, wait for a child to exec, and map a deleted
 * file under an over-long path to check how the path is cut.
 */
#include "platform/win32/tlhelp32.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/errhandlingapi.h"
#include "platform/win32/handleapi.h"
#include "platform/win32/processthreadsapi.h"
#include "platform/win32/testing/sleeping_child.h"
#include "platform/win32/winerror.h"

namespace {

using pelko::win32::testing::SleepingChild;
using ::testing::Contains;
using ::testing::EndsWith;
using ::testing::Not;

// readlink does not add a terminator, so the returned length bounds the string; on failure the
// result is empty and every comparison against it fails.
std::string SelfPath() {
  char path[4096];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof(path));
  return length > 0 ? std::string(path, static_cast<std::size_t>(length))
                    : std::string();
}

// When there is no slash, rfind returns npos and npos + 1 wraps to 0, so the whole string comes
// back; "/usr/bin/sleep" gives "sleep".
std::string FileName(const std::string& path) {
  return path.substr(path.rfind('/') + 1);
}

// Failures are reported with EXPECT rather than ASSERT, so a bad snapshot still yields a vector,
// possibly empty, and the calling test goes on.
std::vector<PROCESSENTRY32> Processes() {
  std::vector<PROCESSENTRY32> processes;
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  EXPECT_NE(snapshot, INVALID_HANDLE_VALUE);
  PROCESSENTRY32 entry = {};
  // dwSize must be set before the first call, or Process32First fails with ERROR_BAD_LENGTH.
  entry.dwSize = sizeof(entry);
  for (BOOL more = Process32First(snapshot, &entry); more;
       more = Process32Next(snapshot, &entry)) {
    // Each entry is pushed by value, so the vector stays valid after the snapshot is closed.
    processes.push_back(entry);
  }
  // This checks that the walk stopped because the list ran out, not because of some other error.
  EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
  EXPECT_TRUE(CloseHandle(snapshot));
  return processes;
}

std::vector<MODULEENTRY32> Modules(DWORD process_id) {
  std::vector<MODULEENTRY32> modules;
  const HANDLE snapshot = CreateToolhelp32Snapshot(
      TH32CS_SNAPMODULE | TH32CS_SNAPMODULE32, process_id);
  EXPECT_NE(snapshot, INVALID_HANDLE_VALUE);
  MODULEENTRY32 entry = {};
  entry.dwSize = sizeof(entry);
  for (BOOL more = Module32First(snapshot, &entry); more;
       more = Module32Next(snapshot, &entry)) {
    modules.push_back(entry);
  }
  EXPECT_TRUE(CloseHandle(snapshot));
  return modules;
}

// The returned pointer points into `list` and is valid only while that vector lives unchanged.
const PROCESSENTRY32* FindProcess(const std::vector<PROCESSENTRY32>& list,
                                  DWORD id) {
  for (const PROCESSENTRY32& entry : list) {
    if (entry.th32ProcessID == id) return &entry;
  }
  return nullptr;
}

std::vector<std::string> Paths(const std::vector<MODULEENTRY32>& modules) {
  std::vector<std::string> paths;
  for (const MODULEENTRY32& module : modules) {
    paths.push_back(module.szExePath);
  }
  return paths;
}

TEST(ProcessSnapshotTest, ListsThisProcessWithItsParentNameAndThreads) {
  // The second thread sleeps through the snapshot, so this process has at least two threads when
  // it is captured, as the check on cntThreads below needs.
  std::thread second(
      [] { std::this_thread::sleep_for(std::chrono::milliseconds(300)); });
  const std::vector<PROCESSENTRY32> processes = Processes();
  // The thread is joined before any ASSERT can return, because destroying a joinable std::thread
  // calls std::terminate.
  second.join();
  const PROCESSENTRY32* self = FindProcess(processes, GetCurrentProcessId());
  ASSERT_NE(self, nullptr);
  EXPECT_EQ(self->dwSize, sizeof(PROCESSENTRY32));
  EXPECT_EQ(self->th32ParentProcessID, static_cast<DWORD>(getppid()));
  EXPECT_EQ(std::string(self->szExeFile), FileName(SelfPath()));
  EXPECT_GE(self->cntThreads, 2u);
  EXPECT_EQ(self->pcPriClassBase, 8);
  // No process entry may have ID 0.
  EXPECT_EQ(FindProcess(processes, 0), nullptr);
}

TEST(ProcessSnapshotTest, ListsAChildByItsExecutable) {
  SleepingChild child;
  ASSERT_NE(child.id(), 0u);
  std::vector<PROCESSENTRY32> processes;
  const PROCESSENTRY32* entry = nullptr;
  // The child is `sleep` once it has run exec.
  for (int attempt = 0; attempt < 100; ++attempt) {
    processes = Processes();
    entry = FindProcess(processes, child.id());
    // The loop leaves only once the name is "sleep". After 100 tries, about a second, `entry` may
    // still hold the pre-exec name, and the check below then shows that name.
    if (entry != nullptr && std::string(entry->szExeFile) == "sleep") break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_NE(entry, nullptr);
  EXPECT_STREQ(entry->szExeFile, "sleep");
  EXPECT_EQ(entry->th32ParentProcessID, GetCurrentProcessId());
}

TEST(ProcessSnapshotTest, WalksRestartAndRefuseBadArguments) {
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  ASSERT_NE(snapshot, INVALID_HANDLE_VALUE);
  PROCESSENTRY32 entry = {};
  // One byte short of the structure size is enough to be refused.
  entry.dwSize = sizeof(entry) - 1;
  EXPECT_FALSE(Process32First(snapshot, &entry));
  EXPECT_EQ(GetLastError(), ERROR_BAD_LENGTH);

  entry.dwSize = sizeof(entry);
  ASSERT_TRUE(Process32First(snapshot, &entry));
  const DWORD first = entry.th32ProcessID;
  ASSERT_TRUE(Process32Next(snapshot, &entry));
  // Calling First after Next starts the walk again from the same first process.
  ASSERT_TRUE(Process32First(snapshot, &entry));
  EXPECT_EQ(entry.th32ProcessID, first);

  // A process snapshot holds no modules.
  MODULEENTRY32 module = {};
  module.dwSize = sizeof(module);
  EXPECT_FALSE(Module32First(snapshot, &module));
  EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);

  ASSERT_TRUE(CloseHandle(snapshot));
  // Once closed, the handle no longer names a snapshot, so the walk call fails with
  // ERROR_INVALID_HANDLE.
  EXPECT_FALSE(Process32First(snapshot, &entry));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(ModuleSnapshotTest, ListsTheImagesOfThisProcess) {
  // Process ID 0 asks for the calling process's modules.
  const std::vector<MODULEENTRY32> modules = Modules(0);
  EXPECT_THAT(Paths(modules), Contains(SelfPath()));
  EXPECT_THAT(Paths(modules), Contains(::testing::HasSubstr("libc.so")));
  // This function's own address lies in the test executable's code, so the module for SelfPath()
  // must cover it.
  const auto code = reinterpret_cast<std::uintptr_t>(&SelfPath);
  bool code_found = false;
  for (const MODULEENTRY32& module : modules) {
    EXPECT_EQ(module.dwSize, sizeof(MODULEENTRY32));
    EXPECT_EQ(module.th32ProcessID, GetCurrentProcessId());
    EXPECT_EQ(module.hModule, module.modBaseAddr);
    EXPECT_THAT(std::string(module.szExePath),
                EndsWith("/" + std::string(module.szModule)));
    const auto base = reinterpret_cast<std::uintptr_t>(module.modBaseAddr);
    if (module.szExePath == SelfPath()) {
      // The range is half-open: base up to, but not including, base + modBaseSize.
      code_found = base <= code && code < base + module.modBaseSize;
    }
  }
  EXPECT_TRUE(code_found);
  // Naming this process by its own ID must give the same image list as 0.
  EXPECT_EQ(Paths(Modules(GetCurrentProcessId())), Paths(modules));
}

TEST(ModuleSnapshotTest, ListsTheImagesOfAnotherProcess) {
  SleepingChild child;
  ASSERT_NE(child.id(), 0u);
  // Until the child has run exec, its images are this process's.
  std::vector<std::string> paths;
  for (int attempt = 0; attempt < 100; ++attempt) {
    paths = Paths(Modules(child.id()));
    if (std::any_of(paths.begin(), paths.end(), [](const std::string& path) {
          return FileName(path) == "sleep";
        })) {
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // After the wait, the test binary must no longer appear among the child's images.
  EXPECT_THAT(paths, Not(Contains(SelfPath())));
  EXPECT_THAT(paths, Contains(EndsWith("sleep")));
}

TEST(ModuleSnapshotTest, FailsForAProcessThatDoesNotExist) {
  // Clearing the error first ensures the check below sees the code set by this call and not one
  // left by an earlier call.
  SetLastError(ERROR_SUCCESS);
  // The ID is expected to name no process, so the call is expected to fail with
  // ERROR_INVALID_PARAMETER.
  EXPECT_EQ(CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, 0x7FFFFFF0),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

// A deleted file mapped executable, under a path longer than MAX_PATH.
TEST(ModuleSnapshotTest, CutsLongPathsAndDropsTheDeletedMark) {
  const char* tmp = std::getenv("TEST_TMPDIR");
  // The PID in the directory name keeps concurrent runs of this test apart.
  std::string path = std::string(tmp != nullptr ? tmp : "/tmp") +
                     "/tlhelp32_test." + std::to_string(getpid());
  ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
  const std::string root = path;
  std::vector<std::string> directories;
  // Each pass adds a 61-byte component until the directory path reaches 300 bytes, so with
  // "/image" the full path is longer than MAX_PATH.
  while (path.size() < 300) {
    path += "/" + std::string(60, 'd');
    ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
    directories.push_back(path);
  }
  path += "/image";
  const int fd = open(path.c_str(), O_RDWR | O_CREAT, 0700);
  ASSERT_GE(fd, 0);
  // The file is grown to one page so the 4096-byte mapping has data behind it.
  ASSERT_EQ(ftruncate(fd, 4096), 0);
  void* mapped = mmap(nullptr, 4096, PROT_READ | PROT_EXEC, MAP_PRIVATE, fd, 0);
  close(fd);
  // The mapping keeps the file alive after the unlink and the rmdirs, so its maps entry carries
  // the deleted mark that the module entry must drop.
  unlink(path.c_str());
  for (auto it = directories.rbegin(); it != directories.rend(); ++it) {
    rmdir(it->c_str());
  }
  rmdir(root.c_str());
  // Clean-up has already run, so skipping here, as when executable mappings are refused, leaves
  // nothing behind.
  if (mapped == MAP_FAILED) GTEST_SKIP() << "no executable mappings here";

  const std::vector<MODULEENTRY32> modules = Modules(0);
  // The entries are copies, so their addresses can still be compared after the unmap.
  munmap(mapped, 4096);
  const MODULEENTRY32* image = nullptr;
  for (const MODULEENTRY32& module : modules) {
    if (module.modBaseAddr == mapped) image = &module;
  }
  ASSERT_NE(image, nullptr);
  // The path is cut to MAX_PATH - 1 bytes, leaving room for the terminator.
  EXPECT_EQ(std::strlen(image->szExePath), MAX_PATH - 1);
  EXPECT_EQ(std::string(image->szExePath), path.substr(0, MAX_PATH - 1));
  // szModule is still "image" even though the cut path stops before "/image".
  EXPECT_STREQ(image->szModule, "image");
  EXPECT_EQ(image->modBaseSize, 4096u);
}

}  // namespace
