#ifndef PELKO_CLIENT_BASE_FILE_STREAM_H_
#define PELKO_CLIENT_BASE_FILE_STREAM_H_

#include <cstdint>
#include <string>

#include "apps/haldo/dataservice/proto/status.pb.h"
#include "client/base/buffer.h"
#include "client/base/chunked_buffer.h"
#include "client/base/win_file.h"

namespace pelko {

// Positioned access to one file by its UTF-8 Windows path, every outcome a
// status; a failure of the layer below without a closer status is
// FILE_IO_ERROR.
//
//   FileStream stream(path);
//   if (stream.Open(FileStream::kReadWrite) != haldo::ds::SUCCESS) ...
//   stream.Write(std::move(chunks), /*offset=*/4096);
//
// At most GetMaxOpenFiles() streams are open in the process at once. A
// stream is used by one thread at a time.
class FileStream {
 public:
  enum Mode {
    kRead = 0,       // an existing file, for reading
    kReadWrite = 1,  // created when missing; marked sparse
    kCreateNew = 2,  // created, FILE_EXISTS when it exists; marked sparse
  };

  explicit FileStream(const std::string& path);
  // Takes over the path and the handle; `other` is left closed and empty.
  FileStream(FileStream&& other) noexcept;
  FileStream& operator=(FileStream&& other) noexcept;
  FileStream(const FileStream&) = delete;
  FileStream& operator=(const FileStream&) = delete;
  // Close; a failure is logged.
  ~FileStream();

  // TOO_MANY_OPEN_FILES at the open limit. Open only a closed stream.
  haldo::ds::Status Open(Mode mode);

  // SUCCESS when already closed. The stream stops counting as open at its
  // first call, even when the system fails to close the handle (the next
  // call retries).
  haldo::ds::Status Close();

  // Up to `size` bytes from `offset` into `*out`: fewer at the end of the
  // file, none beyond it. A negative offset fails as the seek to it does;
  // INVALID_ARGUMENT for a negative size or one of 4 GiB or more. `*out` is
  // left alone on failure.
  haldo::ds::Status Read(std::int64_t offset, std::int64_t size, Buffer* out);

  // All of `data` from `offset`.
  haldo::ds::Status Write(const Buffer& data, std::int64_t offset);
  // The chunks one after another from `offset`; the first failure stops it.
  haldo::ds::Status Write(ChunkedBuffer data, std::int64_t offset);
  // All of `data` at the end of the file.
  haldo::ds::Status Append(const Buffer& data);

  // Cuts or extends the file to `size` bytes.
  haldo::ds::Status Truncate(std::int64_t size);

  // The open limit: 10,000 unless set. A limit of 0 or less refuses every
  // Open; streams open already stay open.
  static void SetMaxOpenFiles(int limit);
  static int GetMaxOpenFiles();
  static int GetOpenFileCount();

  const std::string& path() const { return path_; }

 private:
  // Writes `count` bytes at the file pointer, failing a size of 4 GiB or
  // more.
  haldo::ds::Status WriteBytes(const char* bytes, std::int64_t count);

  std::string path_;
  WinFile file_;
  bool counted_ = false;  // counted among the open streams
};

}  // namespace pelko

#endif  // PELKO_CLIENT_BASE_FILE_STREAM_H_
