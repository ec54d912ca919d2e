/*
 * Exercises the TLS emulation: values kept per thread, reuse of a freed index, running out of
 * indexes, and the module callback at thread end and at process exit.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/win32/emulation.h"
#include "platform/win32/errhandlingapi.h"
#include "platform/win32/processthreadsapi.h"
#include "platform/win32/winerror.h"
#include "platform/win32/winnt.h"

namespace {

TEST(ThreadLocalStorageTest, ValuesArePerThread) {
  const DWORD index = TlsAlloc();
  ASSERT_NE(index, TLS_OUT_OF_INDEXES);
  int here = 0, there = 0;
  ASSERT_TRUE(TlsSetValue(index, &here));
  std::thread([&] {
    // A new thread reads null together with ERROR_SUCCESS, which tells an unset value apart from
    // an invalid index.
    EXPECT_EQ(TlsGetValue(index), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    TlsSetValue(index, &there);
    EXPECT_EQ(TlsGetValue(index), &there);
  }).join();
  EXPECT_EQ(TlsGetValue(index), &here);
  EXPECT_TRUE(TlsFree(index));
}

TEST(ThreadLocalStorageTest, AReallocatedIndexStartsNullEverywhere) {
  const DWORD index = TlsAlloc();
  int value = 0;
  TlsSetValue(index, &value);
  ASSERT_TRUE(TlsFree(index));
  EXPECT_EQ(TlsGetValue(index), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_FALSE(TlsSetValue(index, &value));
  EXPECT_FALSE(TlsFree(index));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  // TlsAlloc scans up from index 0 and this index is free again, so it comes back. The bumped
  // generation makes the old value read as null.
  ASSERT_EQ(TlsAlloc(), index);  // the lowest free index again
  EXPECT_EQ(TlsGetValue(index), nullptr);
  TlsFree(index);
}

TEST(ThreadLocalStorageTest, IndexesRunOut) {
  std::vector<DWORD> indexes;
  for (DWORD index; (index = TlsAlloc()) != TLS_OUT_OF_INDEXES;) {
    indexes.push_back(index);
  }
  EXPECT_EQ(GetLastError(), ERROR_NO_MORE_ITEMS);
  EXPECT_LE(indexes.size(), TLS_INDEX_COUNT);
  // Other code may already hold a few indexes, so the test allows up to 8 of them to be missing.
  EXPECT_GE(indexes.size(), TLS_INDEX_COUNT - 8);
  for (DWORD index : indexes) TlsFree(index);
  EXPECT_EQ(TlsGetValue(TLS_INDEX_COUNT), nullptr);
}

// The callback is a plain function pointer with no context, so what it records has to go through
// globals.
std::atomic<int> thread_detaches{0};
DWORD callback_index = TLS_OUT_OF_INDEXES;
std::atomic<bool> value_seen_at_thread_end{false};

void RecordingCallback(LPVOID, DWORD reason, LPVOID) {
  if (reason != DLL_THREAD_DETACH) return;
  ++thread_detaches;
  // A non-null read here shows that the thread's values are still readable while the thread-end
  // callback runs.
  if (TlsGetValue(callback_index) != nullptr) value_seen_at_thread_end = true;
}

TEST(ThreadLocalStorageTest, TheCallbackRunsForThreadsThatSetValues) {
  callback_index = TlsAlloc();
  pelko::win32::SetModuleTlsCallback(&RecordingCallback);
  int value = 0;
  std::thread([] {}).join();
  // A thread that never set a value never armed its thread-end key, so no detach ran for it.
  EXPECT_EQ(thread_detaches, 0);
  std::thread([&] { TlsSetValue(callback_index, &value); }).join();
  EXPECT_EQ(thread_detaches, 1);
  EXPECT_TRUE(value_seen_at_thread_end);
  pelko::win32::SetModuleTlsCallback(nullptr);
  TlsFree(callback_index);
}

TEST(ThreadLocalStorageDeathTest, TheCallbackRunsAtProcessExit) {
  // EXPECT_EXIT runs the block in a child process, where the atexit handler must print before the
  // exit with code 0.
  EXPECT_EXIT(
      {
        pelko::win32::SetModuleTlsCallback([](LPVOID, DWORD reason, LPVOID) {
          if (reason == DLL_PROCESS_DETACH) std::fputs("detached\n", stderr);
        });
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "detached\n");
}

}  // namespace
