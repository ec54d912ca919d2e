/*
 * Tests thread message queues and MsgWaitForMultipleObjects on real threads. A queue exists only
 * after its thread's first message call and goes when that thread ends. Peek takes the oldest
 * message within its filter. The wait reports a signalled handle before a waiting message and
 * refuses as many handles as a plain wait allows. Tests on the test's own thread make its queue,
 * and empty it with TakeAll where a result depends on it, so messages left behind by another test
 * do not change the outcome.
 */
#include "platform/win32/winuser.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <future>
#include <thread>
#include <vector>

#include "platform/win32/errhandlingapi.h"
#include "platform/win32/handleapi.h"
#include "platform/win32/processthreadsapi.h"
#include "platform/win32/synchapi.h"
#include "platform/win32/winerror.h"

namespace {

constexpr UINT kFirst = 0x0400;
constexpr UINT kSecond = 0x0401;
// QS_ALLINPUT already holds QS_POSTMESSAGE; either bit is enough for the wait to watch the queue.
constexpr DWORD kPumpMask = QS_ALLINPUT | QS_ALLPOSTMESSAGE;

// Makes the calling thread's queue, as its first message call does.
void MakeQueue() {
  MSG message;
  // PM_NOREMOVE leaves any waiting message in place.
  PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
}

// Takes every message of the calling thread's queue; their numbers.
std::vector<UINT> TakeAll() {
  std::vector<UINT> taken;
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    taken.push_back(message.message);
  }
  return taken;
}

TEST(ThreadMessagesTest, PostingNeedsTheThreadsQueue) {
  std::promise<DWORD> id;
  std::promise<void> posted;
  std::thread thread([&] {
    id.set_value(GetCurrentThreadId());
    // Keeping the thread alive until the post is done means the failure comes from its missing
    // queue, not from the thread having ended.
    posted.get_future().wait();
  });
  const DWORD thread_id = id.get_future().get();
  SetLastError(ERROR_SUCCESS);
  EXPECT_FALSE(PostThreadMessageW(thread_id, kFirst, 0, 0));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_THREAD_ID);
  posted.set_value();
  thread.join();
}

TEST(ThreadMessagesTest, QueueGoesWithItsThread) {
  DWORD thread_id = 0;
  std::thread([&] {
    MakeQueue();
    thread_id = GetCurrentThreadId();
    EXPECT_TRUE(PostThreadMessageW(thread_id, kFirst, 0, 0));
  }).join();
  // After the join the thread has ended and its queue is gone, so the same post now fails.
  EXPECT_FALSE(PostThreadMessageW(thread_id, kFirst, 0, 0));
}

TEST(ThreadMessagesTest, PeekTakesMessagesInPostingOrderWithinTheFilter) {
  MakeQueue();
  const DWORD self = GetCurrentThreadId();
  ASSERT_TRUE(PostThreadMessageW(self, kFirst, 1, 2));
  ASSERT_TRUE(PostThreadMessageW(self, WM_QUIT, 0, 0));
  ASSERT_TRUE(PostThreadMessageW(self, kSecond, 0, 0));
  MSG message;
  // The filter skips the two older messages outside it, and PM_NOREMOVE leaves kSecond queued.
  ASSERT_TRUE(PeekMessageW(&message, nullptr, kSecond, kSecond, PM_NOREMOVE));
  EXPECT_EQ(message.message, kSecond);
  // WM_QUIT lies outside [kFirst, kSecond], so the oldest message in range is kFirst.
  ASSERT_TRUE(PeekMessageW(&message, nullptr, kFirst, kSecond, PM_REMOVE));
  EXPECT_EQ(message.message, kFirst);
  EXPECT_EQ(message.hwnd, nullptr);
  EXPECT_EQ(message.wParam, 1u);
  EXPECT_EQ(message.lParam, 2);
  EXPECT_EQ(TakeAll(), (std::vector<UINT>{WM_QUIT, kSecond}));
  EXPECT_FALSE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
}

TEST(ThreadMessagesTest, PeekKnowsNoWindows) {
  MSG message;
  const HWND window = reinterpret_cast<HWND>(std::intptr_t{0x1234});
  SetLastError(ERROR_SUCCESS);
  EXPECT_FALSE(PeekMessageW(&message, window, 0, 0, PM_REMOVE));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

TEST(MsgWaitForMultipleObjectsTest, WakesForAMessageFromAnotherThread) {
  // The manual-reset event starts unsignalled, so only the message posted from the other thread
  // can end the wait, at index 1.
  const HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  MakeQueue();
  const DWORD self = GetCurrentThreadId();
  std::thread poster([self] { PostThreadMessageW(self, WM_QUIT, 0, 0); });
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &event, FALSE, INFINITE, kPumpMask),
            WAIT_OBJECT_0 + 1);
  poster.join();
  EXPECT_EQ(TakeAll(), std::vector<UINT>{WM_QUIT});
  CloseHandle(event);
}

TEST(MsgWaitForMultipleObjectsTest, ReportsHandlesBeforeMessages) {
  const HANDLE event = CreateEventW(nullptr, TRUE, TRUE, nullptr);
  MakeQueue();
  ASSERT_TRUE(PostThreadMessageW(GetCurrentThreadId(), kFirst, 0, 0));
  // With the event signalled and a message waiting, index 0 is reported.
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &event, FALSE, 0, kPumpMask),
            WAIT_OBJECT_0);
  ResetEvent(event);
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &event, FALSE, 0, kPumpMask),
            WAIT_OBJECT_0 + 1);
  // A mask without posted messages does not see them.
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &event, FALSE, 0, 0), WAIT_TIMEOUT);
  TakeAll();
  // The queue is now empty and the event is reset, so the 10 ms wait times out.
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &event, FALSE, 10, kPumpMask),
            WAIT_TIMEOUT);
  CloseHandle(event);
}

TEST(MsgWaitForMultipleObjectsTest, TakesOneHandleFewerThanAWait) {
  std::vector<HANDLE> events;
  for (DWORD i = 0; i < MAXIMUM_WAIT_OBJECTS; ++i) {
    events.push_back(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  }
  TakeAll();
  // MAXIMUM_WAIT_OBJECTS - 1 handles plus the queue fill one wait; one handle more fails with
  // ERROR_INVALID_PARAMETER.
  EXPECT_EQ(MsgWaitForMultipleObjects(MAXIMUM_WAIT_OBJECTS - 1, events.data(),
                                      FALSE, 0, kPumpMask),
            WAIT_TIMEOUT);
  SetLastError(ERROR_SUCCESS);
  EXPECT_EQ(MsgWaitForMultipleObjects(MAXIMUM_WAIT_OBJECTS, events.data(),
                                      FALSE, 0, kPumpMask),
            WAIT_FAILED);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  for (const HANDLE event : events) CloseHandle(event);
}

}  // namespace
