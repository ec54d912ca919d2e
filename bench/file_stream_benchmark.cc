// FileStream::Read of 1 MiB from a cached file, against pread of the same
// range on a plain descriptor.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "client/base/buffer.h"
#include "client/base/file_stream.h"
#include "platform/win32/testing/scoped_temp_drive.h"

namespace pelko {
namespace {

constexpr std::int64_t kReadSize = 1 << 20;

// A 4 MiB file on a temporary drive, read once so that it is cached.
class CachedFile {
 public:
  CachedFile() {
    drive_.WriteHostFile("file", std::string(4 * kReadSize, 'x'));
    drive_.ReadHostFile("file");  // into the page cache
  }
  std::string path() const { return drive_.Path("file"); }
  std::string host() const { return drive_.Host("file"); }

 private:
  win32::ScopedTempDrive drive_;
};

void BM_FileStreamRead(benchmark::State& state) {
  const CachedFile file;
  FileStream stream(file.path());
  if (stream.Open(FileStream::kRead) != haldo::ds::SUCCESS) {
    state.SkipWithError("open failed");
    return;
  }
  std::int64_t offset = 0;
  for (auto _ : state) {
    Buffer out;
    stream.Read(offset, kReadSize, &out);
    benchmark::DoNotOptimize(out.data());
    offset = (offset + kReadSize) % (3 * kReadSize);
  }
  state.SetBytesProcessed(state.iterations() * kReadSize);
}
BENCHMARK(BM_FileStreamRead);

// The baseline: a fresh buffer of the same size, filled by one pread.
void BM_Pread(benchmark::State& state) {
  const CachedFile file;
  const int fd = open(file.host().c_str(), O_RDONLY | O_CLOEXEC);
  std::int64_t offset = 0;
  for (auto _ : state) {
    std::vector<char> out(kReadSize);
    benchmark::DoNotOptimize(pread(fd, out.data(), out.size(), offset));
    benchmark::DoNotOptimize(out.data());
    offset = (offset + kReadSize) % (3 * kReadSize);
  }
  close(fd);
  state.SetBytesProcessed(state.iterations() * kReadSize);
}
BENCHMARK(BM_Pread);

}  // namespace
}  // namespace pelko
