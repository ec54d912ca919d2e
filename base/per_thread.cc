/*
 * Implements process-wide keys over per-thread pointer blocks. A thread's block is normally its
 * thread-local `block_` array. The first Value call stores the array's own address in slot 0 and
 * sets the library's Win32 TLS index to it. When a thread detaches, the loader's TLS callback
 * finds the block through that index and runs the destructors, using a snapshot of the registry
 * taken under the spin lock. Code that cannot use `block_` goes through SlowPathBlock instead: it
 * keeps a calloc'd block under the same TLS index and caches it by stack page in a shared table.
 * Keys are never freed.
 */
#include "base/per_thread.h"

#include <cstdlib>
#include <cstring>

#include "absl/base/internal/spinlock.h"
#include "base/logging.h"
#include "platform/win32/emulation.h"
#include "platform/win32/processthreadsapi.h"

namespace base {
namespace {

constexpr char kFile[] = "per_thread";
// 64 pointer-sized slots; calloc zeroes them, so every value starts as null.
constexpr std::size_t kBlockBytes = kPerThreadSlots * sizeof(void*);
// Page values 0 and 1 are reserved as the entry states "empty" and "being filled", so a real stack
// page can never have either value.
constexpr std::uintptr_t kEmptyPage = 0;
constexpr std::uintptr_t kFillingPage = 1;
// Bounds the destructor loop when destructors keep setting values again.
constexpr int kDestructorPasses = 4;

// The key registry.
ABSL_CONST_INIT absl::base_internal::SpinLock registry_lock(
    absl::kConstInit, absl::base_internal::SCHEDULE_KERNEL_ONLY);
// Starts at 1 because slot 0 holds the block pointer, so the usable slots are 1..63.
std::uint32_t next_free_key = 1;
PerThread::Destructor destructors[kPerThreadSlots];

// Atomic so that threads racing in EnsureTlsIndex settle on a single index.
std::atomic<DWORD> tls_index{TLS_OUT_OF_INDEXES};

// Zero-initialised: every page word starts empty.
PerThreadSlowPathEntry slow_path_cache[kPerThreadSlowPathEntries];

// Created on the first AtThreadExit call; its destructor walks the list held in its slot.
PerThreadKey exit_list_key{0};

// The exit-list key's destructor: runs the list, newest node first.
void RunExitList(void* head) {
  // `next` and `value` are read before the callback runs, so the walk no longer touches the node's
  // fields after the call. `value` is set to null before the call, marking it as taken.
  for (auto* node = static_cast<PerThread::ExitNode*>(head); node != nullptr;) {
    PerThread::ExitNode* const next = node->next;
    void* const value = node->value;
    node->value = nullptr;
    node->callback(value);
    node = next;
  }
}

void SetThreadBlock(void* block) { TlsSetValue(tls_index.load(), block); }

// Returns false on a failed calloc (null) as well as on a failed TlsSetValue, so the caller's raw
// check stops in both cases.
bool SetSlowPathTLS(void* data) {
  return data != nullptr && TlsSetValue(tls_index.load(), data);
}

// Returns null when no index exists yet or when this thread has stored nothing under it.
void** ThreadBlock() {
  const DWORD index = tls_index.load();
  if (index == TLS_OUT_OF_INDEXES) return nullptr;
  return static_cast<void**>(TlsGetValue(index));
}

// Forgets a dead thread's slow-path block: a thread that later runs on the
// same stack page must not find it.
void ReleaseSlowPathBlock(void** block) {
  for (PerThreadSlowPathEntry& entry : slow_path_cache) {
    // Only entries that hold a real page (above 1) are compared; empty entries and entries being
    // filled are skipped. The release store pairs with the acquire loads in SlowPathBlock.
    if (entry.page.load(std::memory_order_acquire) > kFillingPage &&
        entry.block == block) {
      entry.page.store(kEmptyPage, std::memory_order_release);
      entry.block = nullptr;
    }
  }
  std::free(block);
}

}  // namespace

ABSL_PER_THREAD_TLS_KEYWORD void* PerThread::block_[kPerThreadSlots];

// Double-checked: the acquire load is the lock-free path, and the check is repeated under the lock
// so that racing callers create only one key. The key is the slot × sizeof(void*); with 8-byte
// pointers the first key is 8. The release store makes the destructor visible before the key is.
// The check runs before any assignment, so asking for a 64th key is fatal.
void PerThread::CreateKey(PerThreadKey* key, Destructor destructor) {
  if (key->load(std::memory_order_acquire) != 0) return;
  absl::base_internal::SpinLockHolder lock(&registry_lock);
  if (key->load(std::memory_order_relaxed) != 0) return;
  BASE_RAW_CHECK(kFile, next_free_key < kPerThreadSlots,
                 "too many PerThread keys in use");
  destructors[next_free_key] = destructor;
  key->store(next_free_key * static_cast<std::uint32_t>(sizeof(void*)),
             std::memory_order_release);
  ++next_free_key;
}

void PerThread::RegisterThisThread() {
  // A non-null slot 0 is what Value tests to skip registering again.
  block_[0] = block_;
  EnsureTlsIndex();
  SetThreadBlock(block_);
}

void PerThread::EnsureTlsIndex() {
  if (tls_index.load() != TLS_OUT_OF_INDEXES) return;
  const DWORD key = TlsAlloc();
  BASE_RAW_CHECK(kFile, key != TLS_OUT_OF_INDEXES, "");
  DWORD unset = TLS_OUT_OF_INDEXES;
  // If another thread installed an index first, the exchange fails and this thread's index is
  // freed, so only one index is ever used.
  if (!tls_index.compare_exchange_strong(unset, key)) TlsFree(key);
}

// Returns its argument so the call can sit inside an expression.
void* PerThread::EnsureTlsIndex(void* passed_through) {
  EnsureTlsIndex();
  return passed_through;
}

// `sp` is the caller's stack page.
void** PerThread::SlowPathBlock(bool create, int start, std::uintptr_t sp,
                                PerThreadSlowPathEntry* entries) {
  // A start above 3 skips the cache lookup and goes straight to the TLS value. The acquire load
  // pairs with the release store that publishes a filled entry.
  if (start <= 3) {
    for (int i = start; i < 4; ++i) {
      if (entries[i].page.load(std::memory_order_acquire) == sp) {
        return entries[i].block;
      }
    }
  }
  EnsureTlsIndex();
  PerThreadSlowPathEntry* empty = nullptr;
  // The first empty entry among the four is chosen before the TLS lookup.
  for (int i = 0; i < 4 && empty == nullptr; ++i) {
    if (entries[i].page.load(std::memory_order_relaxed) == kEmptyPage) {
      empty = &entries[i];
    }
  }
  auto** block = ThreadBlock();
  // Without `create`, a thread that has no block gets null back.
  if (block == nullptr && create) {
    void* const data = std::calloc(1, kBlockBytes);
    BASE_RAW_CHECK(kFile, SetSlowPathTLS(data), "");
    block = static_cast<void**>(data);
  }
  BASE_RAW_CHECK(kFile, sp != 1,
                 "PerThread can't tolerate using page frame 1 in a stack");
  if (empty != nullptr && block != nullptr) {
    std::uintptr_t expected = kEmptyPage;
    // The exchange from empty to filling claims the entry, so two threads never fill the same one.
    // `block` is written before the page is released. If the claim is lost, the block is still
    // returned, just not cached.
    if (empty->page.compare_exchange_strong(expected, kFillingPage)) {
      empty->block = block;
      empty->page.store(sp, std::memory_order_release);
    }
  }
  return block;
}

PerThreadSlowPathEntry* PerThread::SlowPathEntriesFor(std::uintptr_t page) {
  // Reducing modulo 4093 keeps the four consecutive entries inside the 4096-entry table: the
  // highest start is 4092, whose last entry is 4095. For example, page 0x7000 = 28672 and 28672
  // mod 4093 = 21, which gives entries 21 to 24.
  return &slow_path_cache[page % (kPerThreadSlowPathEntries - 3)];
}

void PerThread::DestroyThreadValues() {
  void** const block = ThreadBlock();
  if (block == nullptr) return;
  // The destructors are copied under the lock and called after it is released, so a destructor can
  // create keys without waiting on this lock.
  Destructor table[kPerThreadSlots];
  {
    absl::base_internal::SpinLockHolder lock(&registry_lock);
    std::memcpy(table, destructors, sizeof(table));
  }
  // The TLS value is set to the block again so that Value and the slow path reach the same block
  // while destructors run.
  SetThreadBlock(block);
  for (int pass = 0; pass < kDestructorPasses; ++pass) {
    bool called = false;
    // Each slot is cleared before its destructor runs, so a value set again by a destructor is
    // seen on the next pass. The loop stops after a pass that calls nothing, or after 4 passes.
    for (int slot = 0; slot < kPerThreadSlots; ++slot) {
      void* const value = block[slot];
      if (value == nullptr || table[slot] == nullptr) continue;
      block[slot] = nullptr;
      table[slot](value);
      called = true;
    }
    if (!called) break;
  }
  // Clearing the TLS value and slot 0 makes a later Value call register a fresh empty block. A
  // slow-path block is removed from the cache and freed.
  SetThreadBlock(nullptr);
  block_[0] = nullptr;
  if (block != block_) ReleaseSlowPathBlock(block);
}

// The caller sets `node->value` beforehand. The list head lives in the exit-list key's slot, so
// RunExitList receives it when the destructors run, and pushing at the head makes the newest node
// run first.
void PerThread::AtThreadExit(ExitNode* node, void (*callback)(void* value)) {
  CreateKey(&exit_list_key, &RunExitList);
  void*& head = Value(exit_list_key);
  node->next = static_cast<ExitNode*>(head);
  node->callback = callback;
  head = node;
}

void PerThreadTlsCallback(LPVOID /*module*/, DWORD reason,
                          LPVOID /*reserved*/) {
  // Attach notifications and any other reason codes do nothing.
  if (reason == DLL_PROCESS_DETACH || reason == DLL_THREAD_DETACH) {
    PerThread::DestroyThreadValues();
  }
}

namespace {

// The index and the callback exist from load on.
[[maybe_unused]] const bool installed = [] {
  // Runs during static initialisation, so the index and the callback exist before any thread uses
  // a key.
  PerThread::EnsureTlsIndex();
  pelko::win32::SetModuleTlsCallback(&PerThreadTlsCallback);
  return true;
}();

}  // namespace
}  // namespace base
