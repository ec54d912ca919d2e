// Allocating a batch of small blocks of mixed sizes (132 KB in all) from an
// arena and releasing them with Reset(), against malloc and free of the same
// sizes. The argument is the arena's block size: 64 KB takes further blocks
// and frees them at every reset, 256 KB holds the batch in its first block.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "base/arena.h"

namespace base {
namespace {

constexpr int kBatch = 1000;

// Sizes from 8 to 256 bytes, the same for both.
const std::vector<std::size_t>& Sizes() {
  static const std::vector<std::size_t> sizes = [] {
    std::vector<std::size_t> sizes;
    std::uint32_t state = 12345;
    for (int i = 0; i < kBatch; ++i) {
      state = state * 1103515245u + 12345u;
      sizes.push_back(8 + (state >> 16) % 249);
    }
    return sizes;
  }();
  return sizes;
}

// Baseline.
void BM_MallocFree(benchmark::State& state) {
  const std::vector<std::size_t>& sizes = Sizes();
  std::vector<void*> blocks(kBatch);
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i) {
      blocks[i] = std::malloc(sizes[i]);
      benchmark::DoNotOptimize(blocks[i]);
    }
    for (void* block : blocks) std::free(block);
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_MallocFree);

void BM_UnsafeArenaAllocReset(benchmark::State& state) {
  const std::vector<std::size_t>& sizes = Sizes();
  UnsafeArena arena(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i) {
      char* block = arena.Alloc(sizes[i]);
      benchmark::DoNotOptimize(block);
    }
    arena.Reset();
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_UnsafeArenaAllocReset)->Arg(64 << 10)->Arg(256 << 10);

void BM_SafeArenaAllocReset(benchmark::State& state) {
  const std::vector<std::size_t>& sizes = Sizes();
  SafeArena arena(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i) {
      char* block = arena.Alloc(sizes[i]);
      benchmark::DoNotOptimize(block);
    }
    arena.Reset();
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_SafeArenaAllocReset)->Arg(64 << 10)->Arg(256 << 10);

}  // namespace
}  // namespace base
