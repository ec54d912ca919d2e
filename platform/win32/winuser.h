#ifndef PELKO_PLATFORM_WIN32_WINUSER_H_
#define PELKO_PLATFORM_WIN32_WINUSER_H_

// Thread message queues, emulated in process. There are no windows: every
// message is a thread message, posted with PostThreadMessageW.
//
// A thread's queue is made when the thread first calls PeekMessageW or
// MsgWaitForMultipleObjects, and goes when the thread ends; until then,
// posting to the thread fails.

#include "platform/win32/windef.h"

using HWND = struct HWND__*;
using WPARAM = UINT_PTR;
using LPARAM = LONG_PTR;
using LRESULT = LONG_PTR;

struct POINT {
  LONG x;
  LONG y;
};

struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;  // milliseconds of the monotonic clock when posted
  POINT pt;
};
using LPMSG = MSG*;

constexpr UINT WM_QUIT = 0x0012;

// PeekMessageW's removal flags.
constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;

// Wake-mask bits of MsgWaitForMultipleObjects. Posted messages are the only
// input here: a mask wakes for them when it holds either posted-message bit.
constexpr DWORD QS_POSTMESSAGE = 0x0008;
constexpr DWORD QS_ALLPOSTMESSAGE = 0x0100;
constexpr DWORD QS_ALLINPUT = 0x04FF;

// Takes the oldest message of the calling thread's queue whose number lies
// in [wMsgFilterMin, wMsgFilterMax] (both 0: any) into `lpMsg`, removing it
// with PM_REMOVE; FALSE when there is none. `hWnd` must be null (any) or -1
// (thread messages), since there are no windows: another value fails with
// ERROR_INVALID_WINDOW_HANDLE.
BOOL PeekMessageW(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin,
                  UINT wMsgFilterMax, UINT wRemoveMsg);

// Appends a message to the queue of thread `idThread`. FALSE with
// ERROR_INVALID_THREAD_ID when that thread has no queue.
BOOL PostThreadMessageW(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam);

// There is no keyboard input to translate: FALSE.
BOOL TranslateMessage(const MSG* lpMsg);

// There is no window procedure to call: thread messages are not dispatched
// and the result is 0.
LRESULT DispatchMessageW(const MSG* lpMsg);

// As WaitForMultipleObjects waiting for any one handle (at most
// MAXIMUM_WAIT_OBJECTS - 1 of them), that also returns WAIT_OBJECT_0 +
// nCount when the calling thread's queue holds a message and
// `dwWakeMask` asks for posted messages. Handles come first: a signalled
// handle is reported before waiting messages. fWaitAll TRUE fails with
// ERROR_NOT_SUPPORTED.
DWORD MsgWaitForMultipleObjects(DWORD nCount, const HANDLE* pHandles,
                                BOOL fWaitAll, DWORD dwMilliseconds,
                                DWORD dwWakeMask);

#endif  // PELKO_PLATFORM_WIN32_WINUSER_H_
