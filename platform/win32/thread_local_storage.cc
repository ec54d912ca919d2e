// TlsAlloc and its siblings (processthreadsapi.h), and the module's TLS
// callback (emulation.h).

#include <pthread.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <mutex>

#include "platform/win32/emulation.h"
#include "platform/win32/errhandlingapi.h"
#include "platform/win32/processthreadsapi.h"
#include "platform/win32/winerror.h"
#include "platform/win32/winnt.h"

namespace pelko::win32 {
namespace {

// Which indexes are allocated, and each index's allocation count: a value
// set under an earlier allocation reads as null, so every thread's value of
// a new index is null, as on Windows.
std::mutex allocation_mutex;
bool allocated[TLS_INDEX_COUNT];
std::atomic<std::uint32_t> generation[TLS_INDEX_COUNT];  // even: free

// The calling thread's values. Plain storage with no destructor, so it is
// still readable while the thread-end callback runs.
struct ThreadValue {
  LPVOID value;
  std::uint32_t generation;
};
thread_local ThreadValue values[TLS_INDEX_COUNT];

std::atomic<PIMAGE_TLS_CALLBACK> module_callback{nullptr};

// A key whose destructor runs the callback at thread end; a thread gets a
// non-null value for it when it first sets a thread-local value.
pthread_key_t thread_end_key;
thread_local bool thread_end_armed = false;

void RunCallback(DWORD reason) {
  if (PIMAGE_TLS_CALLBACK callback = module_callback.load()) {
    callback(nullptr, reason, nullptr);
  }
}

// A value set by the callback itself arms the thread again, so the
// callback runs once more for it.
void OnThreadEnd(void* /*armed*/) {
  thread_end_armed = false;
  RunCallback(DLL_THREAD_DETACH);
}

void OnProcessExit() { RunCallback(DLL_PROCESS_DETACH); }

void InitThreadEnd() {
  static std::once_flag once;
  std::call_once(once, [] {
    pthread_key_create(&thread_end_key, &OnThreadEnd);
    std::atexit(&OnProcessExit);
  });
}

void ArmThreadEnd() {
  if (thread_end_armed) return;
  InitThreadEnd();
  thread_end_armed = true;
  pthread_setspecific(thread_end_key, &thread_end_armed);
}

bool IsValid(DWORD index) {
  return index < TLS_INDEX_COUNT &&
         generation[index].load(std::memory_order_acquire) % 2 == 1;
}

}  // namespace

void SetModuleTlsCallback(PIMAGE_TLS_CALLBACK callback) {
  InitThreadEnd();
  module_callback.store(callback);
}

}  // namespace pelko::win32

using pelko::win32::IsValid;

DWORD TlsAlloc() {
  std::lock_guard<std::mutex> lock(pelko::win32::allocation_mutex);
  for (DWORD index = 0; index < TLS_INDEX_COUNT; ++index) {
    if (!pelko::win32::allocated[index]) {
      pelko::win32::allocated[index] = true;
      pelko::win32::generation[index].fetch_add(1, std::memory_order_release);
      return index;
    }
  }
  SetLastError(ERROR_NO_MORE_ITEMS);
  return TLS_OUT_OF_INDEXES;
}

BOOL TlsFree(DWORD dwTlsIndex) {
  std::lock_guard<std::mutex> lock(pelko::win32::allocation_mutex);
  if (dwTlsIndex >= TLS_INDEX_COUNT || !pelko::win32::allocated[dwTlsIndex]) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  pelko::win32::allocated[dwTlsIndex] = false;
  pelko::win32::generation[dwTlsIndex].fetch_add(1, std::memory_order_release);
  return TRUE;
}

LPVOID TlsGetValue(DWORD dwTlsIndex) {
  if (!IsValid(dwTlsIndex)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  SetLastError(ERROR_SUCCESS);
  const pelko::win32::ThreadValue& slot = pelko::win32::values[dwTlsIndex];
  return slot.generation == pelko::win32::generation[dwTlsIndex].load(
                                std::memory_order_relaxed)
             ? slot.value
             : nullptr;
}

BOOL TlsSetValue(DWORD dwTlsIndex, LPVOID lpTlsValue) {
  if (!IsValid(dwTlsIndex)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (lpTlsValue != nullptr) pelko::win32::ArmThreadEnd();
  pelko::win32::values[dwTlsIndex] = {
      lpTlsValue,
      pelko::win32::generation[dwTlsIndex].load(std::memory_order_relaxed)};
  return TRUE;
}
