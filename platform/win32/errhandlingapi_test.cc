/*
 * Tests the per-thread last-error storage, the errno translation, and RaiseException. Naming tests
 * run on threads they create, so the test runner's own thread keeps its name. They read names back
 * through pthread_getname_np. Renaming another thread is checked by handing its kernel id across
 * with a promise. Any other exception code must end the process, which a death test checks through
 * the printed message.
 */
#include "platform/win32/errhandlingapi.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <future>
#include <string>
#include <thread>

#include "platform/win32/winerror.h"

namespace {

TEST(LastErrorTest, IsKeptPerThread) {
  SetLastError(ERROR_ACCESS_DENIED);
  // 1234 is neither code involved, so the expectation below proves the other thread overwrote it
  // with what it read.
  DWORD seen_on_other_thread = 1234;
  std::thread([&] {
    seen_on_other_thread = GetLastError();
    SetLastError(ERROR_INVALID_HANDLE);
  }).join();
  // A new thread starts at ERROR_SUCCESS, and its own SetLastError does not reach the main
  // thread's value.
  EXPECT_EQ(seen_on_other_thread, ERROR_SUCCESS);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

TEST(LastErrorTest, MapsErrnoToTheWindowsCode) {
  EXPECT_EQ(Win32ErrorFromErrno(0), ERROR_SUCCESS);
  EXPECT_EQ(Win32ErrorFromErrno(ENOENT), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(Win32ErrorFromErrno(EACCES), ERROR_ACCESS_DENIED);
  EXPECT_EQ(Win32ErrorFromErrno(ENOMEM), ERROR_NOT_ENOUGH_MEMORY);
  EXPECT_EQ(Win32ErrorFromErrno(EMFILE), ERROR_TOO_MANY_OPEN_FILES);
  EXPECT_EQ(Win32ErrorFromErrno(EEXIST), ERROR_ALREADY_EXISTS);
  EXPECT_EQ(Win32ErrorFromErrno(ENOSPC), ERROR_DISK_FULL);
  EXPECT_EQ(Win32ErrorFromErrno(EROFS), ERROR_WRITE_PROTECT);
  EXPECT_EQ(Win32ErrorFromErrno(EXDEV), ERROR_INVALID_PARAMETER);
}

// The debugger's thread-naming record, as the runtime raises it.
struct ThreadNameInfo {
  DWORD type;
  const char* name;
  DWORD thread_id;
  DWORD flags;
};

constexpr DWORD kThreadNameException = 0x406D1388;
constexpr DWORD kCallingThread = 0xFFFFFFFF;

void RaiseThreadName(const char* name, DWORD thread_id = kCallingThread,
                     DWORD type = 0x1000) {
  // The record is built the way the runtime raises it, and its address is passed as the argument
  // array; its size divided by a word gives the count of 3 the handler requires.
  const ThreadNameInfo info{type, name, thread_id, 0};
  RaiseException(kThreadNameException, 0, sizeof(info) / sizeof(ULONG_PTR),
                 reinterpret_cast<const ULONG_PTR*>(&info));
}

std::string CurrentThreadName() {
  // 16 bytes hold the kernel's 15-byte name and its NUL.
  char name[16] = {};
  pthread_getname_np(pthread_self(), name, sizeof(name));
  return name;
}

TEST(RaiseExceptionTest, ThreadNameExceptionNamesTheCallingThread) {
  std::string short_name, long_name, after_bad_record;
  std::thread([&] {
    RaiseThreadName("worker");
    short_name = CurrentThreadName();
    RaiseThreadName("a_name_longer_than_fifteen_bytes");
    long_name = CurrentThreadName();
    // A record with the wrong type and one with a null name are both ignored, so the name set
    // before survives both.
    RaiseThreadName("ignored", kCallingThread, 0x2000);
    RaiseThreadName(nullptr);
    after_bad_record = CurrentThreadName();
  }).join();
  EXPECT_EQ(short_name, "worker");
  EXPECT_EQ(long_name, "a_name_longer_t");
  EXPECT_EQ(after_bad_record, "a_name_longer_t");
}

TEST(RaiseExceptionTest, ThreadNameExceptionNamesAnotherThreadById) {
  std::promise<DWORD> id;
  std::promise<void> named;
  std::string name;
  std::thread other([&] {
    // The thread publishes its kernel id, then waits until it has been renamed, so it is still
    // alive when its comm file is written and reads its name only afterwards.
    id.set_value(static_cast<DWORD>(gettid()));
    named.get_future().wait();
    name = CurrentThreadName();
  });
  RaiseThreadName("renamed", id.get_future().get());
  named.set_value();
  other.join();
  EXPECT_EQ(name, "renamed");
}

TEST(RaiseExceptionDeathTest, AnyOtherExceptionIsUnhandled) {
  EXPECT_DEATH(RaiseException(0xE0000001, 0, 0, nullptr),
               "Unhandled exception 0xE0000001");
}

}  // namespace
