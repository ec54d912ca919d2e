#ifndef PELKO_BASE_PER_THREAD_H_
#define PELKO_BASE_PER_THREAD_H_

// A small, fixed number of process-wide keys, each naming a pointer-sized
// value that every thread has for itself, with an optional destructor that
// runs when the thread ends (in up to 4 passes, as values set by
// destructors are destroyed again). On top, a per-thread list of callbacks
// run at thread end, newest first.
//
//   PerThreadKey key;                      // static storage, 0 until made
//   PerThread::CreateKey(&key, &Delete);   // once
//   PerThread::Value(key) = new State;     // this thread's value
//
// Reading a value costs a thread-local read and one test. Code that cannot
// use the library's static thread-local area reaches its thread's values
// through the slow path, keyed by its stack page.

#include <atomic>
#include <cstdint>

#include "absl/base/internal/per_thread_tls.h"
#include "absl/base/optimization.h"
#include "platform/win32/windef.h"
#include "platform/win32/winnt.h"

namespace base {

inline constexpr int kPerThreadSlots = 64;
inline constexpr int kPerThreadSlowPathEntries = 4096;

// A key: its slot's byte position in a thread's value block (slot × 8); 0
// until created. Slot 0 is never a key, so at most 63 keys exist.
using PerThreadKey = std::atomic<std::uint32_t>;

// One entry of the slow-path cache: a stack page (0: empty, 1: being
// filled) and the value block of the thread that runs on it.
struct PerThreadSlowPathEntry {
  std::atomic<std::uintptr_t> page;
  void** block;
};

class PerThread {
 public:
  using Destructor = void (*)(void* value);

  // A node of the thread-exit list, kept alive by its owner until the
  // thread ends. At thread end `value` is taken (and set to null) and
  // passed to `callback`.
  struct ExitNode {
    ExitNode* next;
    void (*callback)(void* value);
    void* value;
  };

  PerThread() = delete;

  // Creates `*key` unless it exists (also when raced from several threads).
  // More than 63 keys is fatal: "too many PerThread keys in use".
  static void CreateKey(PerThreadKey* key, Destructor destructor);

  // The calling thread's value of a created key.
  static void*& Value(const PerThreadKey& key) {
    if (ABSL_PREDICT_FALSE(block_[0] == nullptr)) RegisterThisThread();
    return block_[key.load(std::memory_order_relaxed) / sizeof(void*)];
  }

  // Makes the calling thread's static block its value block, so its
  // destructors run at thread end. Done by Value on first use.
  static void RegisterThisThread();

  // Ensures the library's TLS index exists.
  static void EnsureTlsIndex();
  static void* EnsureTlsIndex(void* passed_through);

  // The calling thread's value block through the slow-path cache: searches
  // `entries` (four consecutive cache entries) from `start` for `page`,
  // else reads the thread's TLS value, creating a block when `create` is
  // set, and caches it in a free entry of the four. Null when the thread
  // has no block and none is created. A page of 1 is fatal.
  static void** SlowPathBlock(bool create, int start, std::uintptr_t page,
                              PerThreadSlowPathEntry* entries);

  // The run of four cache entries for `page`.
  static PerThreadSlowPathEntry* SlowPathEntriesFor(std::uintptr_t page);

  // Runs the calling thread's destructors now.
  static void DestroyThreadValues();

  // Pushes `node` on the calling thread's exit list with `callback`.
  static void AtThreadExit(ExitNode* node, void (*callback)(void* value));

 private:
  // Slot 0: null until the thread's block is registered, then the block.
  static ABSL_PER_THREAD_TLS_KEYWORD void* block_[kPerThreadSlots];
};

// The module's TLS callback, which the loader calls on the thread concerned:
// for DLL_PROCESS_DETACH and DLL_THREAD_DETACH it runs that thread's
// destructors, as PerThread::DestroyThreadValues does; for any other reason
// it does nothing.
void PerThreadTlsCallback(LPVOID module, DWORD reason, LPVOID reserved);

}  // namespace base

#endif  // PELKO_BASE_PER_THREAD_H_
