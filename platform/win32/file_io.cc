#include "platform/win32/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "platform/win32/drive_mapping.h"
#include "platform/win32/errhandlingapi.h"
#include "platform/win32/handleapi.h"
#include "platform/win32/kernel_objects.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/winerror.h"

namespace pelko::win32 {
namespace {

// An open file: its descriptor, closed with the object.
class FileObject : public KernelObject {
 public:
  FileObject(int descriptor, bool writable)
      : descriptor_(descriptor), writable_(writable) {}
  ~FileObject() override { close(descriptor_); }

  int descriptor() const { return descriptor_; }
  bool writable() const { return writable_; }

 private:
  const int descriptor_;
  const bool writable_;
};

std::optional<std::string> HostPath(LPCSTR windows_path) {
  if (windows_path == nullptr) return std::nullopt;
  return HostPathFromWindows(WideFromUtf8(windows_path));
}

// The code Windows gives when opening `host_path` failed with `error`.
DWORD OpenError(int error, const std::string& host_path) {
  switch (error) {
    case EEXIST:
      return ERROR_FILE_EXISTS;
    case ENOENT: {
      const std::string directory =
          host_path.substr(0, host_path.rfind('/') + 1);
      struct stat status;
      return stat(directory.c_str(), &status) == 0 ? ERROR_FILE_NOT_FOUND
                                                   : ERROR_PATH_NOT_FOUND;
    }
    case EISDIR:
      return ERROR_ACCESS_DENIED;
    default:
      return Win32ErrorFromErrno(error);
  }
}

HANDLE FailWith(DWORD error) {
  SetLastError(error);
  return INVALID_HANDLE_VALUE;
}

}  // namespace
}  // namespace pelko::win32

using pelko::win32::FileObject;

HANDLE CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess,
                   DWORD /*dwShareMode*/,
                   LPSECURITY_ATTRIBUTES /*lpSecurityAttributes*/,
                   DWORD dwCreationDisposition, DWORD /*dwFlagsAndAttributes*/,
                   HANDLE hTemplateFile) {
  if (hTemplateFile != nullptr) {
    return pelko::win32::FailWith(ERROR_INVALID_PARAMETER);
  }
  const std::optional<std::string> host_path =
      pelko::win32::HostPath(lpFileName);
  if (!host_path) return pelko::win32::FailWith(ERROR_PATH_NOT_FOUND);
  const bool readable = (dwDesiredAccess & GENERIC_READ) != 0;
  const bool writable = (dwDesiredAccess & GENERIC_WRITE) != 0;
  int flags = O_CLOEXEC |
              (readable && writable ? O_RDWR : writable ? O_WRONLY : O_RDONLY);
  switch (dwCreationDisposition) {
    case CREATE_NEW:
      flags |= O_CREAT | O_EXCL;
      break;
    case CREATE_ALWAYS:
      flags |= O_CREAT | O_TRUNC;
      break;
    case OPEN_EXISTING:
      break;
    case OPEN_ALWAYS:
      flags |= O_CREAT;
      break;
    case TRUNCATE_EXISTING:
      if (!writable) return pelko::win32::FailWith(ERROR_INVALID_PARAMETER);
      flags |= O_TRUNC;
      break;
    default:
      return pelko::win32::FailWith(ERROR_INVALID_PARAMETER);
  }
  const bool existed = access(host_path->c_str(), F_OK) == 0;
  const int descriptor = open(host_path->c_str(), flags, 0666);
  if (descriptor < 0) {
    return pelko::win32::FailWith(
        pelko::win32::OpenError(errno, *host_path));
  }
  const HANDLE handle = pelko::win32::InsertKernelObject(
      std::make_shared<FileObject>(descriptor, writable));
  const bool reports_existing = dwCreationDisposition == CREATE_ALWAYS ||
                                dwCreationDisposition == OPEN_ALWAYS;
  SetLastError(reports_existing && existed ? ERROR_ALREADY_EXISTS
                                           : ERROR_SUCCESS);
  return handle;
}

BOOL WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite,
               LPDWORD lpNumberOfBytesWritten, LPOVERLAPPED lpOverlapped) {
  if (lpNumberOfBytesWritten != nullptr) *lpNumberOfBytesWritten = 0;
  const std::shared_ptr<FileObject> file =
      pelko::win32::LookupKernelObject<FileObject>(hFile);
  if (file == nullptr) return FALSE;
  if (lpOverlapped != nullptr ||
      (lpBuffer == nullptr && nNumberOfBytesToWrite > 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!file->writable()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  const auto* bytes = static_cast<const char*>(lpBuffer);
  DWORD written = 0;
  while (written < nNumberOfBytesToWrite) {
    const ssize_t count = write(file->descriptor(), bytes + written,
                                nNumberOfBytesToWrite - written);
    if (count < 0) {
      if (errno == EINTR) continue;
      SetLastError(Win32ErrorFromErrno(errno));
      if (lpNumberOfBytesWritten != nullptr) *lpNumberOfBytesWritten = written;
      return FALSE;
    }
    written += static_cast<DWORD>(count);
  }
  if (lpNumberOfBytesWritten != nullptr) *lpNumberOfBytesWritten = written;
  return TRUE;
}

BOOL SetEndOfFile(HANDLE hFile) {
  const std::shared_ptr<FileObject> file =
      pelko::win32::LookupKernelObject<FileObject>(hFile);
  if (file == nullptr) return FALSE;
  if (!file->writable()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  const off_t position = lseek(file->descriptor(), 0, SEEK_CUR);
  if (position < 0 || ftruncate(file->descriptor(), position) != 0) {
    SetLastError(Win32ErrorFromErrno(errno));
    return FALSE;
  }
  return TRUE;
}

DWORD GetFileAttributesA(LPCSTR lpFileName) {
  const std::optional<std::string> host_path =
      pelko::win32::HostPath(lpFileName);
  struct stat status;
  if (!host_path) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_FILE_ATTRIBUTES;
  }
  if (stat(host_path->c_str(), &status) != 0) {
    SetLastError(errno == ENOENT ? pelko::win32::OpenError(errno, *host_path)
                                 : Win32ErrorFromErrno(errno));
    return INVALID_FILE_ATTRIBUTES;
  }
  return S_ISDIR(status.st_mode) ? FILE_ATTRIBUTE_DIRECTORY
                                 : FILE_ATTRIBUTE_NORMAL;
}

DWORD GetTempPathA(DWORD nBufferLength, LPSTR lpBuffer) {
  const char* configured = std::getenv("TMPDIR");
  std::string host_directory =
      configured != nullptr && configured[0] == '/' ? configured : "/tmp";
  while (host_directory.size() > 1 && host_directory.back() == '/') {
    host_directory.pop_back();
  }
  const std::optional<std::u16string> windows_directory =
      pelko::win32::WindowsPathFromHost(host_directory);
  if (!windows_directory) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return 0;
  }
  std::string path = pelko::win32::Utf8FromWide(*windows_directory);
  if (path.back() != '\\') path.push_back('\\');
  if (lpBuffer == nullptr || path.size() + 1 > nBufferLength) {
    return static_cast<DWORD>(path.size() + 1);
  }
  std::memcpy(lpBuffer, path.c_str(), path.size() + 1);
  return static_cast<DWORD>(path.size());
}
