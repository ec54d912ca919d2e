#include "platform/win32/errhandlingapi.h"

#include <cerrno>
#include <thread>

#include <gtest/gtest.h>

#include "platform/win32/winerror.h"

namespace {

TEST(LastErrorTest, IsKeptPerThread) {
  SetLastError(ERROR_ACCESS_DENIED);
  DWORD seen_on_other_thread = 1234;
  std::thread([&] {
    seen_on_other_thread = GetLastError();
    SetLastError(ERROR_INVALID_HANDLE);
  }).join();
  EXPECT_EQ(seen_on_other_thread, ERROR_SUCCESS);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

TEST(LastErrorTest, MapsErrnoToTheWindowsCode) {
  EXPECT_EQ(Win32ErrorFromErrno(0), ERROR_SUCCESS);
  EXPECT_EQ(Win32ErrorFromErrno(ENOENT), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(Win32ErrorFromErrno(EACCES), ERROR_ACCESS_DENIED);
  EXPECT_EQ(Win32ErrorFromErrno(ENOMEM), ERROR_NOT_ENOUGH_MEMORY);
  EXPECT_EQ(Win32ErrorFromErrno(EXDEV), ERROR_INVALID_PARAMETER);
}

}  // namespace
