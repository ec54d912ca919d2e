/*
 * Reads file metadata on Windows by opening each path with CreateFileW and copying
 * BY_HANDLE_FILE_INFORMATION into a FileMetadata. The predicates and GetNearestExistingDir call
 * StatFile and read the type it fills in. GetNearestExistingDir stats parent after parent through
 * Dirname. GetTempDir asks GetTempPathW, growing its buffer until the answer fits.
 */
#include "client/base/file_metadata.h"

#include <vector>

#include "absl/cleanup/cleanup.h"
#include "client/base/file_path.h"
#include "client/base/file_time.h"
#include "client/base/wide_conversions.h"
#include "client/base/win_util.h"
#include "platform/win32/errhandlingapi.h"
#include "platform/win32/fileapi.h"

namespace pelko::filesystem {
namespace {

// The size of the first buffer GetTempDir offers; a longer temporary path costs one more call.
constexpr DWORD kTempPathBufferSize = 261;

// Joins two 32-bit halves into one value: high 1 and low 2 give 0x100000002, or 4294967298.
std::uint64_t Join(DWORD high, DWORD low) {
  return (static_cast<std::uint64_t>(high) << 32) | low;
}

// Must run right after the failing call, before anything else can overwrite the thread's last
// error.
haldo::ds::Status LastErrorStatus() {
  return ConvertWin32ErrorToStatus(GetLastError());
}

}  // namespace

std::ostream& operator<<(std::ostream& stream, FileType type) {
  switch (type) {
    case FileType::REGULAR_FILE:
      return stream << "REGULAR_FILE";
    case FileType::DIRECTORY:
      return stream << "DIRECTORY";
    case FileType::SYMLINK:
      return stream << "SYMLINK";
    case FileType::OTHER:
      return stream << "OTHER";
  }
  return stream;
}

haldo::ds::Status StatFile(const std::string& path, FileMetadata* out,
                           SymlinkResolutionBehavior /*behavior*/) {
  out->path = path;
  std::u16string wide;
  if (!WidenPath(path, &wide)) return haldo::ds::INVALID_ARGUMENT;
  // Access 0 asks only for metadata. The full share mode lets the open succeed while others hold
  // the file, and FILE_FLAG_BACKUP_SEMANTICS lets CreateFileW open a directory at all.
  const HANDLE handle = CreateFileW(
      wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING,
      FILE_FLAG_BACKUP_SEMANTICS | FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return LastErrorStatus();
  // Closes the handle on every return from here on, including a failed GetFileInformationByHandle.
  const absl::Cleanup close = [handle] { CloseHandle(handle); };
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(handle, &info)) return LastErrorStatus();
  // Only the directory bit is read, so anything without it counts as a regular file.
  out->type = info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY
                  ? FileType::DIRECTORY
                  : FileType::REGULAR_FILE;
  out->size =
      static_cast<std::int64_t>(Join(info.nFileSizeHigh, info.nFileSizeLow));
  out->is_hidden = info.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN;
  out->access_time = FileTimeToTime(info.ftLastAccessTime);
  out->modification_time = FileTimeToTime(info.ftLastWriteTime);
  out->file_id = Join(info.nFileIndexHigh, info.nFileIndexLow);
  out->volume_id = info.dwVolumeSerialNumber;
  return haldo::ds::SUCCESS;
}

bool PathExists(const std::string& path) {
  FileMetadata metadata;
  return StatFile(path, &metadata) == haldo::ds::SUCCESS;
}

bool IsDirectory(const std::string& path) {
  FileMetadata metadata;
  return StatFile(path, &metadata) == haldo::ds::SUCCESS &&
         metadata.type == FileType::DIRECTORY;
}

bool IsRegularFile(const std::string& path) {
  FileMetadata metadata;
  return StatFile(path, &metadata) == haldo::ds::SUCCESS &&
         metadata.type == FileType::REGULAR_FILE;
}

bool IsSymlink(const std::string& path) {
  FileMetadata metadata;
  return StatFile(path, &metadata) == haldo::ds::SUCCESS &&
         metadata.type == FileType::SYMLINK;
}

haldo::ds::Status GetNearestExistingDir(const std::string& path,
                                        std::string* dir) {
  FileMetadata metadata;
  haldo::ds::Status status = StatFile(path, &metadata);
  if (status == haldo::ds::SUCCESS) {
    *dir = metadata.type == FileType::DIRECTORY ? path : Dirname(path);
    return haldo::ds::SUCCESS;
  }
  // Up to the fixed point of Dirname: a root, or "" for a relative path,
  // which stands for the current directory.
  for (std::string current = path;;) {
    const std::string parent = Dirname(current);
    if (parent == current) {
      // The walk has reached the top. A SUCCESS here means the last path stat'ed exists but is not
      // a directory, which is still reported as not found.
      return status == haldo::ds::SUCCESS ? haldo::ds::UNAVAILABLE_RESOURCE
                                          : status;
    }
    // An empty parent stands for the current directory, which CreateFileW is given as ".".
    status = StatFile(parent.empty() ? "." : parent, &metadata);
    if (status == haldo::ds::SUCCESS && metadata.type == FileType::DIRECTORY) {
      *dir = parent;
      return haldo::ds::SUCCESS;
    }
    // A missing path and an existing non-directory both keep the walk going, and any other error
    // ends it. For "existing\file\below", the file above it exists but is no directory, so the
    // walk goes on to "existing".
    if (status != haldo::ds::SUCCESS &&
        status != haldo::ds::UNAVAILABLE_RESOURCE) {
      return status;
    }
    current = parent;
  }
}

haldo::ds::Status GetTempDir(std::string* dir) {
  // Asked again with the size it needs when the answer does not fit.
  std::vector<char16_t> buffer(kTempPathBufferSize);
  for (;;) {
    const DWORD length =
        GetTempPathW(static_cast<DWORD>(buffer.size()), buffer.data());
    if (length == 0) return LastErrorStatus();
    // GetTempPathW returns the length without the terminator when the path fits, and the size it
    // needs, terminator included, when it does not. So a value below the buffer size means
    // success, and any other value is the size to retry with.
    if (length < buffer.size()) {
      return Narrow(std::u16string_view(buffer.data(), length), dir)
                 ? haldo::ds::SUCCESS
                 : haldo::ds::INVALID_ARGUMENT;
    }
    buffer.resize(length);
  }
}

}  // namespace pelko::filesystem
