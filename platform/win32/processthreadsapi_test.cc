/*
 * Compares the thread and process ids with what the kernel reports directly, through syscall and
 * getpid.
 */
#include "platform/win32/processthreadsapi.h"

#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <thread>

namespace {

TEST(GetCurrentThreadIdTest, IsTheKernelThreadId) {
  EXPECT_EQ(GetCurrentThreadId(), static_cast<DWORD>(syscall(SYS_gettid)));
  DWORD other = 0;
  // Starts different from `other`, so the check fails if the thread never ran.
  DWORD other_kernel_id = 1;
  std::thread([&] {
    other = GetCurrentThreadId();
    other_kernel_id = static_cast<DWORD>(syscall(SYS_gettid));
  }).join();
  EXPECT_EQ(other, other_kernel_id);
  EXPECT_NE(other, GetCurrentThreadId());
}

TEST(GetCurrentProcessIdTest, IsThisProcesssId) {
  EXPECT_EQ(GetCurrentProcessId(), static_cast<DWORD>(getpid()));
}

}  // namespace
