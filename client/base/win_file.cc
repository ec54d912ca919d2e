/*
 * Wraps one Win32 file handle with open, close, read, write, seek, size and truncate calls, each
 * returning a haldo::ds::Status made from the system error code. handle_ is INVALID_HANDLE_VALUE
 * whenever no file is held; moves transfer it and leave the source at that value, and Open swaps
 * in a new handle only after the open succeeds. Reads and writes go through the handle's file
 * pointer, which SetFilePosition, SetFilePositionToEnd and Truncate move.
 */
#include "client/base/win_file.h"

#include <utility>

#include "client/base/file_open.h"
#include "client/base/logging.h"
#include "client/base/win_util.h"
#include "platform/win32/errhandlingapi.h"
#include "platform/win32/fileapi.h"
#include "platform/win32/ioapiset.h"
#include "platform/win32/winerror.h"

namespace pelko {
namespace {

constexpr DWORD kShareAll =
    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

haldo::ds::Status StatusOf(DWORD error) {
  return ConvertWin32ErrorToStatus(error);
}

}  // namespace

// Leaves other invalid so its destructor closes nothing.
WinFile::WinFile(WinFile&& other) noexcept
    : handle_(std::exchange(other.handle_, INVALID_HANDLE_VALUE)) {}

WinFile& WinFile::operator=(WinFile&& other) noexcept {
  // Without this check a self-move would close the handle and then take INVALID_HANDLE_VALUE from
  // itself.
  if (this != &other) {
    Close();
    handle_ = std::exchange(other.handle_, INVALID_HANDLE_VALUE);
  }
  return *this;
}

WinFile::~WinFile() { Close(); }

haldo::ds::Status WinFile::Open(const std::string& path, bool read_only,
                                bool create_new) {
  const DWORD access = read_only ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE;
  // read_only wins over create_new; CREATE_NEW fails if the file exists, while OPEN_ALWAYS opens
  // it or creates it.
  const DWORD disposition = read_only    ? OPEN_EXISTING
                            : create_new ? CREATE_NEW
                                         : OPEN_ALWAYS;
  HANDLE handle = INVALID_HANDLE_VALUE;
  const haldo::ds::Status status = filesystem::OpenFileHandle(
      path, access, kShareAll, disposition, 0, &handle);
  if (status != haldo::ds::SUCCESS) return status;
  if (!read_only) {
    DWORD returned = 0;
    if (!DeviceIoControl(handle, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0,
                         &returned, nullptr)) {
      // Sparseness only saves space: the file is usable without it.
      PELKO_LOG(ERROR) << "DeviceIoControl() failed, error="
                       << Win32ErrorCodeText(GetLastError());
    }
  }
  // The old handle is closed only now, after the new one is open, so a failed Open leaves the
  // object as it was.
  Close();
  handle_ = handle;
  return haldo::ds::SUCCESS;
}

haldo::ds::Status WinFile::Close() {
  if (handle_ == INVALID_HANDLE_VALUE) return haldo::ds::SUCCESS;
  if (!CloseHandle(handle_)) {
    const DWORD error = GetLastError();
    PELKO_LOG(ERROR) << "Failed to close handle: " << Win32ErrorCodeText(error);
    return StatusOf(error);
  }
  // Reset only after a successful close, so a failed close keeps the handle and a later Close
  // tries again.
  handle_ = INVALID_HANDLE_VALUE;
  return haldo::ds::SUCCESS;
}

haldo::ds::Status WinFile::Read(std::uint32_t count, void* buffer,
                                std::int64_t* read) {
  DWORD done = 0;
  // A successful read with done at 0 means the pointer was at the end of the file.
  if (!ReadFile(handle_, buffer, count, &done, nullptr)) {
    const DWORD error = GetLastError();
    PELKO_LOG(ERROR) << "Failed to read from file: "
                     << Win32ErrorCodeText(error);
    return StatusOf(error);
  }
  *read = done;
  return haldo::ds::SUCCESS;
}

haldo::ds::Status WinFile::Write(const void* bytes, std::uint32_t count) {
  DWORD done = 0;
  const BOOL written = WriteFile(handle_, bytes, count, &done, nullptr);
  if (written && done == count) return haldo::ds::SUCCESS;
  // A short write without an error of its own is still a failure; the last
  // error then is stale, so it is not reported.
  const DWORD error = written ? ERROR_WRITE_FAULT : GetLastError();
  PELKO_LOG(ERROR) << "Failed to write to file: " << Win32ErrorCodeText(error);
  return StatusOf(error);
}

haldo::ds::Status WinFile::SetFilePosition(std::int64_t offset) {
  LARGE_INTEGER distance;
  // Measured from the start of the file.
  distance.QuadPart = offset;
  if (!SetFilePointerEx(handle_, distance, nullptr, FILE_BEGIN)) {
    const DWORD error = GetLastError();
    PELKO_LOG(ERROR) << "Error setting file pointer of opened file: "
                     << Win32ErrorCodeText(error);
    return StatusOf(error);
  }
  return haldo::ds::SUCCESS;
}

haldo::ds::Status WinFile::SetFilePositionToEnd() {
  LARGE_INTEGER distance;
  distance.QuadPart = 0;
  if (!SetFilePointerEx(handle_, distance, nullptr, FILE_END)) {
    const DWORD error = GetLastError();
    PELKO_LOG(ERROR) << "Error setting file pointer to end of opened file: "
                     << Win32ErrorCodeText(error);
    return StatusOf(error);
  }
  return haldo::ds::SUCCESS;
}

// The size arrives as two 32-bit halves: high 1 and low 5 give 4294967296 + 5 = 4294967301.
haldo::ds::Status WinFile::GetSize(std::int64_t* size) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(handle_, &info)) {
    const DWORD error = GetLastError();
    PELKO_LOG(ERROR) << "Failed to get file size: "
                     << Win32ErrorCodeText(error);
    return StatusOf(error);
  }
  *size = static_cast<std::int64_t>(
      (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) |
      info.nFileSizeLow);
  return haldo::ds::SUCCESS;
}

haldo::ds::Status WinFile::Truncate(std::int64_t size) {
  // A failed seek returns before the length changes; SetEndOfFile then cuts or extends the file at
  // the pointer.
  const haldo::ds::Status status = SetFilePosition(size);
  if (status != haldo::ds::SUCCESS) return status;
  if (!SetEndOfFile(handle_)) {
    const DWORD error = GetLastError();
    PELKO_LOG(ERROR) << "Failed to send end of file: "
                     << Win32ErrorCodeText(error);
    return StatusOf(error);
  }
  return haldo::ds::SUCCESS;
}

}  // namespace pelko
