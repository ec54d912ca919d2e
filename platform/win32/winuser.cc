/*
 * Implements thread message queues and the message-aware wait over the in-process queue and
 * waitable objects. PeekMessageW and MsgWaitForMultipleObjects make the calling thread's queue
 * through CurrentThreadMessageQueue. PostThreadMessageW only finds an existing queue by thread id,
 * so posting to a thread fails until that thread has made its queue. MsgWaitForMultipleObjects
 * waits on the looked-up handles with the queue appended after them.
 */
#include "platform/win32/winuser.h"

#include <time.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/win32/errhandlingapi.h"
#include "platform/win32/synchapi.h"
#include "platform/win32/thread_message_queue.h"
#include "platform/win32/waitable.h"
#include "platform/win32/winerror.h"

namespace {

using pelko::win32::CurrentThreadMessageQueue;
using pelko::win32::FindThreadMessageQueue;
using pelko::win32::LookupWaitables;
using pelko::win32::ThreadMessageQueue;
using pelko::win32::Waitable;
using pelko::win32::WaitForAny;

// The window value that asks for thread messages only.
const HWND kThreadMessagesOnly =
    reinterpret_cast<HWND>(static_cast<std::intptr_t>(-1));

// Milliseconds of CLOCK_MONOTONIC, truncated to 32 bits, so the value wraps after 2^32 ms; for
// example, 5 s and 250,000,000 ns give 5250.
DWORD MonotonicMilliseconds() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<DWORD>(static_cast<std::uint64_t>(now.tv_sec) * 1000 +
                            static_cast<std::uint64_t>(now.tv_nsec) / 1000000);
}

}  // namespace

BOOL PeekMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin,
                  UINT wMsgFilterMax, UINT wRemoveMsg) {
  // The window check comes before the buffer check, so a bad window with a null buffer reports
  // ERROR_INVALID_WINDOW_HANDLE.
  if (hWnd != nullptr && hWnd != kThreadMessagesOnly) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (lpMsg == nullptr) {
    SetLastError(ERROR_NOACCESS);
    return FALSE;
  }
  // Only the PM_REMOVE bit of wRemoveMsg is read; any other flag bits are ignored.
  const bool found = CurrentThreadMessageQueue()->Peek(
      lpMsg, wMsgFilterMin, wMsgFilterMax, (wRemoveMsg & PM_REMOVE) != 0);
  return found ? TRUE : FALSE;
}

BOOL PostThreadMessageW(DWORD idThread, UINT Msg, WPARAM wParam,
                        LPARAM lParam) {
  const std::shared_ptr<ThreadMessageQueue> queue =
      FindThreadMessageQueue(idThread);
  if (queue == nullptr) {
    SetLastError(ERROR_INVALID_THREAD_ID);
    return FALSE;
  }
  // A posted message carries no window and a zeroed point, and its time stamp is taken when it is
  // posted.
  queue->Post(MSG{nullptr, Msg, wParam, lParam, MonotonicMilliseconds(), {}});
  return TRUE;
}

BOOL TranslateMessage(const MSG* /*lpMsg*/) { return FALSE; }

LRESULT DispatchMessageW(const MSG* /*lpMsg*/) { return 0; }

DWORD MsgWaitForMultipleObjects(DWORD nCount, const HANDLE* pHandles,
                                BOOL fWaitAll, DWORD dwMilliseconds,
                                DWORD dwWakeMask) {
  if (fWaitAll != FALSE) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return WAIT_FAILED;
  }
  std::vector<std::shared_ptr<Waitable>> objects;
  if (nCount != 0) {
    std::optional<std::vector<std::shared_ptr<Waitable>>> looked_up =
        LookupWaitables(nCount, pHandles, MAXIMUM_WAIT_OBJECTS - 1);
    if (!looked_up) return WAIT_FAILED;
    objects = std::move(*looked_up);
  }
  // The queue is made on first use, whatever the mask.
  const std::shared_ptr<ThreadMessageQueue>& queue =
      CurrentThreadMessageQueue();
  if ((dwWakeMask & (QS_POSTMESSAGE | QS_ALLPOSTMESSAGE)) != 0) {
    // Appended after the handles, the queue's index equals nCount, so a waiting message ends the
    // wait as WAIT_OBJECT_0 + nCount.
    objects.push_back(queue);
  }
  const std::optional<std::size_t> index = WaitForAny(objects, dwMilliseconds);
  if (!index) return WAIT_TIMEOUT;
  return WAIT_OBJECT_0 + static_cast<DWORD>(*index);
}
