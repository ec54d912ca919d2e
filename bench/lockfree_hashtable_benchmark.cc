// Lookups in the lock-free hash table against absl::flat_hash_map::find,
// and lookups on several threads while one writer inserts, against a map
// behind a reader-writer mutex.

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "absl/container/flat_hash_map.h"
#include "absl/synchronization/mutex.h"
#include "util/gtl/lockfree_hashtable.h"

namespace gtl {
namespace {

// 16384 keys are loaded before reading, and every lookup targets one of them.
constexpr std::size_t kReadKeys = 1 << 14;

// Keys are never dereferenced: distinct aligned addresses will do.
const void* Key(std::size_t i) {
  // Using i + 1 keeps keys away from null: Key(0) is 64 and Key(1) is 128, each a multiple of 64.
  return reinterpret_cast<const void*>((i + 1) * 64);
}
// Values are likewise i + 1, so none is null: Value(0) is 1.
void* Value(std::size_t i) { return reinterpret_cast<void*>(i + 1); }

using Table = LockFreeHashTable<const void*, void*>;

// Baseline.
void BM_FlatHashMapFind(benchmark::State& state) {
  absl::flat_hash_map<const void*, void*> map;
  for (std::size_t i = 0; i < kReadKeys; ++i) map[Key(i)] = Value(i);
  std::size_t i = 0;
  for (auto _ : state) {
    // ->second is only valid because every key in 0 to kReadKeys − 1 was inserted above.
    benchmark::DoNotOptimize(map.find(Key(i))->second);
    // Lookups cycle through the keys in order, wrapping after 16383.
    i = (i + 1) % kReadKeys;
  }
}
BENCHMARK(BM_FlatHashMapFind);

void BM_LockFreeHashTableFind(benchmark::State& state) {
  Table table;
  for (std::size_t i = 0; i < kReadKeys; ++i) table.Insert(Key(i), Value(i));
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(table.Find(Key(i)));
    i = (i + 1) % kReadKeys;
  }
}
BENCHMARK(BM_LockFreeHashTableFind);

// One writer inserting new keys in bursts for the length of a run.
class Writer {
 public:
  // The thread starts in the member initialiser; stop_ is declared before thread_, so it is
  // already false when the thread first reads it.
  template <typename Insert>
  explicit Writer(Insert insert)
      : thread_([this, insert] {
          // New keys start at kReadKeys, so they never collide with the preloaded ones.
          std::size_t next = kReadKeys;
          while (!stop_.load(std::memory_order_relaxed)) {
            // Each burst inserts 64 new keys, then the thread sleeps 100 µs, so stop_ is only
            // checked between bursts.
            for (int burst = 0; burst < 64; ++burst) insert(Key(next++));
            std::this_thread::sleep_for(std::chrono::microseconds(100));
          }
        }) {}
  // Setting stop_ and joining makes the writer finish its current burst and sleep before
  // destruction returns.
  ~Writer() {
    stop_ = true;
    thread_.join();
  }

 private:
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// Shared by the threads of one run.
std::unique_ptr<Table> shared_table;
// These are globals because Setup and Teardown callbacks receive only the State.
std::unique_ptr<Writer> table_writer;

// Setup runs once per run, before the reader threads start; the table is filled before the writer
// begins inserting.
void StartTable(const benchmark::State&) {
  shared_table = std::make_unique<Table>();
  for (std::size_t i = 0; i < kReadKeys; ++i) {
    shared_table->Insert(Key(i), Value(i));
  }
  // Every inserted key maps to Value(0), the pointer value 1.
  table_writer = std::make_unique<Writer>(
      [](const void* key) { shared_table->Insert(key, Value(0)); });
}

// The writer is reset first so its thread is joined before the table it inserts into is destroyed.
void StopTable(const benchmark::State&) {
  table_writer.reset();
  shared_table.reset();
}

void BM_LockFreeHashTableFindWhileInserting(benchmark::State& state) {
  // Multiplying the thread index by 997 staggers starting keys: thread 2 begins at 1994.
  std::size_t i = static_cast<std::size_t>(state.thread_index()) * 997;
  for (auto _ : state) {
    // Taking i modulo kReadKeys keeps reads on preloaded keys, never on ones the writer adds.
    benchmark::DoNotOptimize(shared_table->Find(Key(i % kReadKeys)));
    ++i;
  }
  state.SetItemsProcessed(state.iterations());
}
// Real time is used because several threads run at once; each thread count is a separate run with
// its own Setup and Teardown.
BENCHMARK(BM_LockFreeHashTableFindWhileInserting)
    ->Setup(StartTable)
    ->Teardown(StopTable)
    ->Threads(1)
    ->Threads(2)
    ->Threads(4)
    ->UseRealTime();

// Baseline: the same under a reader lock.
struct LockedMap {
  absl::Mutex mu;
  // ABSL_GUARDED_BY lets the thread-safety analysis check that map is used only with mu held.
  absl::flat_hash_map<const void*, void*> map ABSL_GUARDED_BY(mu);
};
std::unique_ptr<LockedMap> shared_map;
std::unique_ptr<Writer> map_writer;

void StartMap(const benchmark::State&) {
  shared_map = std::make_unique<LockedMap>();
  {
    // The exclusive lock is held while filling, although the writer has not started yet.
    absl::MutexLock lock(&shared_map->mu);
    for (std::size_t i = 0; i < kReadKeys; ++i) {
      shared_map->map[Key(i)] = Value(i);
    }
  }
  map_writer = std::make_unique<Writer>([](const void* key) {
    absl::MutexLock lock(&shared_map->mu);
    // emplace leaves an existing key untouched, though the writer's keys are new anyway.
    shared_map->map.emplace(key, Value(0));
  });
}

void StopMap(const benchmark::State&) {
  // Same order as StopTable: join the writer before freeing the map.
  map_writer.reset();
  shared_map.reset();
}

void BM_MutexMapFindWhileInserting(benchmark::State& state) {
  std::size_t i = static_cast<std::size_t>(state.thread_index()) * 997;
  for (auto _ : state) {
    // A shared lock per lookup is inside the timed loop, so its cost is part of the comparison.
    absl::ReaderMutexLock lock(&shared_map->mu);
    benchmark::DoNotOptimize(shared_map->map.find(Key(i % kReadKeys)));
    ++i;
  }
  // Items are counted per thread, one lookup per iteration.
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MutexMapFindWhileInserting)
    ->Setup(StartMap)
    ->Teardown(StopMap)
    ->Threads(1)
    ->Threads(2)
    ->Threads(4)
    ->UseRealTime();

}  // namespace
}  // namespace gtl
