// ListDirWithMetadata of a directory of 10,000 files, against
// std::filesystem::directory_iterator with a status call per entry.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "client/base/file_tree.h"
#include "platform/win32/testing/scoped_temp_drive.h"

namespace pelko {
namespace {

constexpr int kEntries = 10'000;

class FilledDirectory {
 public:
  // The files are named f0 to f9999, each holding its own index as 1 to 4 bytes of text.
  FilledDirectory() {
    for (int i = 0; i < kEntries; ++i) {
      drive_.WriteHostFile("f" + std::to_string(i), std::to_string(i));
    }
  }
  // path() is what ListDirWithMetadata is given, while host() names the same directory for
  // std::filesystem.
  std::string path() const { return drive_.Path(); }
  std::string host() const { return drive_.Host(); }

 private:
  win32::ScopedTempDrive drive_;
};

void BM_ListDirWithMetadata(benchmark::State& state) {
  // The directory is filled once per run, so creating 10,000 files is not timed.
  const FilledDirectory directory;
  for (auto _ : state) {
    std::vector<filesystem::FileMetadata> entries;
    filesystem::ListDirWithMetadata(directory.path(), &entries);
    benchmark::DoNotOptimize(entries.data());
  }
  // Items are directory entries, 10,000 per iteration.
  state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_ListDirWithMetadata)->Unit(benchmark::kMillisecond);

void BM_DirectoryIteratorWithStatus(benchmark::State& state) {
  const FilledDirectory directory;
  for (auto _ : state) {
    std::vector<std::filesystem::file_status> entries;
    for (const auto& entry :
         std::filesystem::directory_iterator(directory.host())) {
      // Each entry costs an extra status call, which follows symlinks; the listing under test
      // returns its metadata with the entries.
      entries.push_back(std::filesystem::status(entry.path()));
    }
    benchmark::DoNotOptimize(entries.data());
  }
  state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_DirectoryIteratorWithStatus)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pelko
