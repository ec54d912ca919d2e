#ifndef PELKO_CLIENT_BASE_WIN_FILE_H_
#define PELKO_CLIENT_BASE_WIN_FILE_H_

#include <cstdint>
#include <string>

#include "apps/haldo/dataservice/proto/status.pb.h"
#include "platform/win32/handleapi.h"
#include "platform/win32/windef.h"

namespace pelko {

// The owner of one Windows file handle. Each failing call logs one ERROR
// line ending in the system's code ("0x" and upper-case hexadecimal) and
// returns that code as a status.
class WinFile {
 public:
  WinFile() = default;
  WinFile(WinFile&& other) noexcept;
  WinFile& operator=(WinFile&& other) noexcept;
  WinFile(const WinFile&) = delete;
  WinFile& operator=(const WinFile&) = delete;
  // Closes a handle still open.
  ~WinFile();

  // Opens `path` shared for reading, writing and deletion: for reading an
  // existing file, or for reading and writing, creating it when missing
  // (`create_new`: only when missing, atomically). A file opened for
  // writing is marked sparse; a failed mark is logged and the file stays
  // open. On failure the object keeps its previous handle.
  haldo::ds::Status Open(const std::string& path, bool read_only,
                         bool create_new = false);

  // SUCCESS without a call when closed; a handle that fails to close stays.
  haldo::ds::Status Close();

  // One read of up to `count` bytes at the file pointer; `*read` is 0 at
  // the end of the file.
  haldo::ds::Status Read(std::uint32_t count, void* buffer, std::int64_t* read);

  // One write of `count` bytes at the file pointer; writing fewer is a
  // failure.
  haldo::ds::Status Write(const void* bytes, std::uint32_t count);

  haldo::ds::Status SetFilePosition(std::int64_t offset);
  haldo::ds::Status SetFilePositionToEnd();

  // The file's length.
  haldo::ds::Status GetSize(std::int64_t* size);

  // Sets the length to `size`, leaving the file pointer there.
  haldo::ds::Status Truncate(std::int64_t size);

  bool is_open() const { return handle_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

}  // namespace pelko

#endif  // PELKO_CLIENT_BASE_WIN_FILE_H_
