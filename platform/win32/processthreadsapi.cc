#include "platform/win32/processthreadsapi.h"

#include <unistd.h>

DWORD GetCurrentThreadId() {
  // The kernel's thread id, asked once per thread.
  thread_local const DWORD id = static_cast<DWORD>(gettid());
  return id;
}

DWORD GetCurrentProcessId() { return static_cast<DWORD>(getpid()); }
