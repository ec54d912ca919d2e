/*
 * Wraps a file handle object as a stream with offset-based reads and writes. It keeps a
 * process-wide count of open streams against an adjustable limit. The count and limit are atomics
 * shared by every FileStream, and each stream's `counted_` flag records whether it holds one unit
 * of the count, so moves, Close and the destructor release exactly that unit. The layer's
 * GENERIC_ERROR is reported to callers as FILE_IO_ERROR.
 */
#include "client/base/file_stream.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <mutex>
#include <utility>

#include "client/base/logging.h"
#include "client/base/status_text.h"

namespace pelko {
namespace {

constexpr int kDefaultMaxOpenFiles = 10'000;
// One system call carries a 32-bit count.
constexpr std::int64_t kMaxTransferSize =
    std::numeric_limits<std::uint32_t>::max();

// Streams opened through Open and not yet closed, across all FileStream objects.
std::atomic<int> open_count{0};
std::atomic<int> max_open_files{0};
std::once_flag max_open_files_set;

void EnsureMaxOpenFilesSet() {
  // The default is stored only if SetMaxOpenFiles has not already used the once flag.
  std::call_once(max_open_files_set,
                 [] { max_open_files.store(kDefaultMaxOpenFiles); });
}

// The layer's catch-all failure, as this stream reports it.
haldo::ds::Status ForCaller(haldo::ds::Status status) {
  return status == haldo::ds::GENERIC_ERROR ? haldo::ds::FILE_IO_ERROR : status;
}

}  // namespace

FileStream::FileStream(const std::string& path) : path_(path) {}

FileStream::FileStream(FileStream&& other) noexcept
    : path_(std::exchange(other.path_, std::string())),
      file_(std::move(other.file_)),
      counted_(std::exchange(other.counted_, false)) {}

FileStream& FileStream::operator=(FileStream&& other) noexcept {
  if (this == &other) return *this;
  path_ = std::exchange(other.path_, std::string());
  // Releases this stream's unit of the count before its file is replaced.
  if (counted_) open_count.fetch_sub(1);
  file_ = std::move(other.file_);  // closes the handle this stream had
  counted_ = std::exchange(other.counted_, false);
  return *this;
}

FileStream::~FileStream() { Close(); }

haldo::ds::Status FileStream::Open(Mode mode) {
  EnsureMaxOpenFilesSet();
  // The limit is checked before the open, and the count is raised only after a successful open, so
  // a failed open never holds a unit.
  if (open_count.load() >= max_open_files.load()) {
    return haldo::ds::TOO_MANY_OPEN_FILES;
  }
  const haldo::ds::Status status =
      file_.Open(path_, /*read_only=*/mode == kRead,
                 /*create_new=*/mode == kCreateNew);
  if (status != haldo::ds::SUCCESS) return ForCaller(status);
  open_count.fetch_add(1);
  counted_ = true;
  return haldo::ds::SUCCESS;
}

haldo::ds::Status FileStream::Close() {
  if (!file_.is_open()) return haldo::ds::SUCCESS;
  // The unit is released before closing, so even a failed close frees the slot.
  if (counted_) {
    open_count.fetch_sub(1);
    counted_ = false;
  }
  const haldo::ds::Status status = file_.Close();
  if (status != haldo::ds::SUCCESS) {
    PELKO_LOG(ERROR) << "Failed to close file " << path_ << ": "
                     << StatusText(status);
    return ForCaller(status);
  }
  return haldo::ds::SUCCESS;
}

haldo::ds::Status FileStream::Read(std::int64_t offset, std::int64_t size,
                                   Buffer* out) {
  haldo::ds::Status status = file_.SetFilePosition(offset);
  if (status != haldo::ds::SUCCESS) return ForCaller(status);
  // Negative sizes, or sizes above the 32-bit count one read call carries, are refused.
  if (size < 0 || size > kMaxTransferSize) return haldo::ds::INVALID_ARGUMENT;
  std::int64_t file_size = 0;
  status = file_.GetSize(&file_size);
  if (status != haldo::ds::SUCCESS) return ForCaller(status);
  // No more room than the file has left to give.
  const std::int64_t wanted =
      std::min(size, std::max<std::int64_t>(file_size - offset, 0));
  Buffer buffer;
  buffer.Resize(wanted);
  std::int64_t read = 0;
  status = file_.Read(static_cast<std::uint32_t>(wanted), buffer.data(), &read);
  if (status != haldo::ds::SUCCESS) {
    PELKO_LOG(ERROR) << "Could not read " << size << " bytes from file "
                     << path_ << ": " << StatusText(status);
    return ForCaller(status);
  }
  // The buffer is trimmed to the bytes actually read, and `out` is replaced only on success.
  buffer.Resize(read);
  *out = std::move(buffer);
  return haldo::ds::SUCCESS;
}

haldo::ds::Status FileStream::WriteBytes(const char* bytes,
                                         std::int64_t count) {
  // Counts above the 32-bit limit are refused rather than truncated by the cast.
  if (count > kMaxTransferSize) return haldo::ds::INVALID_ARGUMENT;
  return file_.Write(bytes, static_cast<std::uint32_t>(count));
}

haldo::ds::Status FileStream::Write(const Buffer& data, std::int64_t offset) {
  const haldo::ds::Status status = file_.SetFilePosition(offset);
  if (status != haldo::ds::SUCCESS) return ForCaller(status);
  return ForCaller(WriteBytes(data.data(), data.size()));
}

haldo::ds::Status FileStream::Write(ChunkedBuffer data, std::int64_t offset) {
  const ChunkedBuffer chunks = std::move(data);  // consumed in every case
  const haldo::ds::Status status = file_.SetFilePosition(offset);
  if (status != haldo::ds::SUCCESS) return ForCaller(status);
  // The chunks are written in order from `offset`. The first failure stops the loop, and earlier
  // chunks stay written.
  for (const Buffer& chunk : chunks) {
    const haldo::ds::Status written = WriteBytes(chunk.data(), chunk.size());
    if (written != haldo::ds::SUCCESS) {
      PELKO_LOG(ERROR) << "Could not write " << chunk.size()
                       << " bytes to file " << path_ << ": "
                       << StatusText(written);
      return ForCaller(written);
    }
  }
  return haldo::ds::SUCCESS;
}

haldo::ds::Status FileStream::Append(const Buffer& data) {
  // Seeks to the current end at each call, so the append follows whatever is in the file now.
  const haldo::ds::Status status = file_.SetFilePositionToEnd();
  if (status != haldo::ds::SUCCESS) return ForCaller(status);
  return ForCaller(WriteBytes(data.data(), data.size()));
}

haldo::ds::Status FileStream::Truncate(std::int64_t size) {
  return ForCaller(file_.Truncate(size));
}

void FileStream::SetMaxOpenFiles(int limit) {
  // Uses the once flag up front, so a later EnsureMaxOpenFilesSet cannot overwrite this limit with
  // the default.
  std::call_once(max_open_files_set, [] {});
  max_open_files.store(limit);
}

int FileStream::GetMaxOpenFiles() {
  EnsureMaxOpenFilesSet();
  return max_open_files.load();
}

int FileStream::GetOpenFileCount() { return open_count.load(); }

}  // namespace pelko
