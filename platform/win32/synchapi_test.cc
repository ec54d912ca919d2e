/*
 * Tests events and waits through the public calls: manual and auto reset, signalling from another
 * thread, the lowest-index rule, the 64-handle limit, refused handles and sharing of named events.
 * A per-test Handles owner closes the events, so the kernel-object table and the name map carry
 * none into later tests.
 */
#include "platform/win32/synchapi.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/errhandlingapi.h"
#include "platform/win32/handleapi.h"
#include "platform/win32/kernel_objects.h"
#include "platform/win32/winerror.h"

namespace {

// Closes its handles when the test ends.
class Handles {
 public:
  Handles() = default;
  Handles(const Handles&) = delete;
  Handles& operator=(const Handles&) = delete;
  ~Handles() {
    for (const HANDLE handle : handles_) CloseHandle(handle);
  }

  // A failed creation is flagged by EXPECT_NE, but the test carries on.
  HANDLE Event(bool manual_reset, bool signalled,
               const char16_t* name = nullptr) {
    const HANDLE handle = CreateEventW(nullptr, manual_reset, signalled, name);
    EXPECT_NE(handle, nullptr);
    handles_.push_back(handle);
    return handle;
  }

 private:
  std::vector<HANDLE> handles_;
};

// Waits for any one of `handles`, as every test here except the wait-all one does.
DWORD WaitAny(const std::vector<HANDLE>& handles, DWORD milliseconds) {
  return WaitForMultipleObjects(static_cast<DWORD>(handles.size()),
                                handles.data(), FALSE, milliseconds);
}

TEST(EventTest, ManualResetStaysSignalledUntilReset) {
  Handles handles;
  const HANDLE event = handles.Event(/*manual_reset=*/true, false);
  // A zero timeout polls, giving WAIT_TIMEOUT at once when nothing is signalled.
  EXPECT_EQ(WaitAny({event}, 0), WAIT_TIMEOUT);
  ASSERT_TRUE(SetEvent(event));
  EXPECT_EQ(WaitAny({event}, 0), WAIT_OBJECT_0);
  // A manual-reset event stays signalled after satisfying a wait, so even INFINITE returns at
  // once.
  EXPECT_EQ(WaitAny({event}, INFINITE), WAIT_OBJECT_0);
  ASSERT_TRUE(ResetEvent(event));
  EXPECT_EQ(WaitAny({event}, 0), WAIT_TIMEOUT);
}

TEST(EventTest, AutoResetSatisfiesOneWait) {
  Handles handles;
  const HANDLE event = handles.Event(/*manual_reset=*/false, true);
  // The first wait consumes the initial signal.
  EXPECT_EQ(WaitAny({event}, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitAny({event}, 0), WAIT_TIMEOUT);
  ASSERT_TRUE(SetEvent(event));
  ASSERT_TRUE(SetEvent(event));  // does not count
  // Two SetEvent calls leave one signal, which a single wait consumes.
  EXPECT_EQ(WaitAny({event}, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitAny({event}, 0), WAIT_TIMEOUT);
}

TEST(EventTest, AutoResetWakesOneOfTwoWaiters) {
  Handles handles;
  const HANDLE event = handles.Event(/*manual_reset=*/false, false);
  std::vector<DWORD> results(2, 0);
  std::vector<std::thread> waiters;
  for (DWORD& result : results) {
    // Both threads wait up to one second. Whether SetEvent runs before or after they start
    // waiting, exactly one of them can take the signal.
    waiters.emplace_back(
        [&event, &result] { result = WaitAny({event}, 1000); });
  }
  ASSERT_TRUE(SetEvent(event));
  for (std::thread& waiter : waiters) waiter.join();
  // One took the event, the other timed out; the event is reset.
  EXPECT_EQ(results[0] + results[1], WAIT_OBJECT_0 + WAIT_TIMEOUT);
  EXPECT_EQ(WaitAny({event}, 0), WAIT_TIMEOUT);
}

TEST(EventTest, WaitReportsTheLowestSignalledIndex) {
  Handles handles;
  // Index 0 is unsignalled; 1 and 2 are signalled auto-reset events.
  const HANDLE first = handles.Event(false, false);
  const HANDLE second = handles.Event(false, true);
  const HANDLE third = handles.Event(false, true);
  // Both 1 and 2 are signalled; the lowest wins and only it is consumed.
  EXPECT_EQ(WaitAny({first, second, third}, 0), WAIT_OBJECT_0 + 1);
  // Only the reported auto-reset event was reset.
  EXPECT_EQ(WaitAny({first, second, third}, 0), WAIT_OBJECT_0 + 2);
  EXPECT_EQ(WaitAny({first, second, third}, 0), WAIT_TIMEOUT);
}

TEST(EventTest, WaitWakesWhenAnotherThreadSets) {
  Handles handles;
  // The unsignalled event at index 0 makes the reported index show which event was set.
  const HANDLE idle = handles.Event(true, false);
  const HANDLE event = handles.Event(true, false);
  // The thread may set before or after the wait starts; either way the INFINITE wait returns index
  // 1.
  std::thread setter([event] { SetEvent(event); });
  EXPECT_EQ(WaitAny({idle, event}, INFINITE), WAIT_OBJECT_0 + 1);
  setter.join();
}

TEST(EventTest, WaitTimesOut) {
  Handles handles;
  // Waits about 20 ms on an event nobody sets.
  EXPECT_EQ(WaitAny({handles.Event(true, false)}, 20), WAIT_TIMEOUT);
}

TEST(EventTest, WaitTakesAtMostSixtyFourHandles) {
  Handles handles;
  std::vector<HANDLE> events;
  // Exactly 64 handles are accepted and, with none signalled, time out.
  for (DWORD i = 0; i < MAXIMUM_WAIT_OBJECTS; ++i) {
    events.push_back(handles.Event(true, false));
  }
  EXPECT_EQ(WaitAny(events, 0), WAIT_TIMEOUT);
  // The 65th is signalled, yet the call fails on the count before any state counts.
  events.push_back(handles.Event(true, true));
  SetLastError(ERROR_SUCCESS);
  EXPECT_EQ(WaitAny(events, 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  SetLastError(ERROR_SUCCESS);
  // An empty list is refused as well.
  EXPECT_EQ(WaitAny({}, 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(EventTest, RefusesHandlesThatAreNotEvents) {
  Handles handles;
  const HANDLE event = handles.Event(true, true);
  // Refused handles cover one that was valid and then closed, a kernel object that cannot be
  // waited on, and null.
  const HANDLE closed = CreateEventW(nullptr, TRUE, TRUE, nullptr);
  ASSERT_TRUE(CloseHandle(closed));
  // A kernel object that cannot be waited on.
  const HANDLE plain = pelko::win32::InsertKernelObject(
      std::make_shared<pelko::win32::KernelObject>());
  for (const HANDLE bad : {closed, plain, static_cast<HANDLE>(nullptr)}) {
    SetLastError(ERROR_SUCCESS);
    // The signalled event at index 0 does not rescue the wait; one bad handle fails it all.
    EXPECT_EQ(WaitAny({event, bad}, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(SetEvent(bad));
    EXPECT_FALSE(ResetEvent(bad));
    // One check after both calls: ResetEvent's refusal leaves the same code.
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  }
  // plain is closed by hand because Handles tracks only the events it created.
  CloseHandle(plain);
}

TEST(EventTest, WaitForAllIsNotSupported) {
  Handles handles;
  const HANDLE event = handles.Event(true, true);
  SetLastError(ERROR_SUCCESS);
  // Even a signalled event fails when bWaitAll is TRUE.
  EXPECT_EQ(WaitForMultipleObjects(1, &event, TRUE, 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
}

TEST(EventTest, NamedEventIsSharedWhileAHandleIsOpen) {
  const char16_t* name = u"named_event_test";
  // Raw handles are used instead of Handles because both must be closed before the name is created
  // again.
  const HANDLE first = CreateEventW(nullptr, TRUE, FALSE, name);
  ASSERT_NE(first, nullptr);
  // The first creation of the name reports ERROR_SUCCESS.
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  const HANDLE second = CreateEventW(nullptr, TRUE, TRUE, name);
  ASSERT_NE(second, nullptr);
  // Same event, distinct handle values.
  EXPECT_NE(second, first);
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  // The initial state of the second call is ignored; state is shared.
  EXPECT_EQ(WaitAny({second}, 0), WAIT_TIMEOUT);
  ASSERT_TRUE(SetEvent(first));
  // Setting through one handle is seen through the other.
  EXPECT_EQ(WaitAny({second}, 0), WAIT_OBJECT_0);
  ASSERT_TRUE(CloseHandle(first));
  ASSERT_TRUE(CloseHandle(second));
  // With every handle closed, the name makes a new event.
  const HANDLE fresh = CreateEventW(nullptr, TRUE, FALSE, name);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
  // The fresh event takes its own unsignalled initial state, not the old event's signalled one.
  EXPECT_EQ(WaitAny({fresh}, 0), WAIT_TIMEOUT);
  CloseHandle(fresh);
}

TEST(EventTest, RefusesANameLongerThanMaxPath) {
  // MAX_PATH + 1 units, one past the longest accepted name.
  const std::u16string name(MAX_PATH + 1, u'n');
  SetLastError(ERROR_SUCCESS);
  EXPECT_EQ(CreateEventW(nullptr, TRUE, FALSE, name.c_str()), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_FILENAME_EXCED_RANGE);
}

}  // namespace
