#ifndef PELKO_PLATFORM_WIN32_FILE_RECORDS_H_
#define PELKO_PLATFORM_WIN32_FILE_RECORDS_H_

// What Windows keeps per file and Linux does not, kept for this process:
// the attribute record (read-only, hidden, sparse) and the share modes of
// the handles open on each file. Files are known by device and inode, so a
// record follows a file through renames and is shared by its hard links.

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <functional>

#include "platform/win32/windef.h"

namespace pelko::win32 {

struct FileKey {
  std::uint64_t device;
  std::uint64_t inode;

  static FileKey Of(const struct stat& status) {
    return {static_cast<std::uint64_t>(status.st_dev),
            static_cast<std::uint64_t>(status.st_ino)};
  }
  bool operator==(const FileKey& other) const {
    return device == other.device && inode == other.inode;
  }
};

struct FileKeyHash {
  std::size_t operator()(const FileKey& key) const {
    return std::hash<std::uint64_t>()(key.device * 0x9E3779B97F4A7C15u ^
                                      key.inode);
  }
};

// The kept attribute bits (FILE_ATTRIBUTE_READONLY, _HIDDEN, _SPARSE_FILE)
// of the file with `status`. A file without a record is read-only when its
// owner may not write it (directories never are).
DWORD StoredAttributes(const struct stat& status);

// Replaces the kept bits of the file with `status`; other bits are ignored.
void StoreAttributes(const struct stat& status, DWORD attributes);

// Forgets the record of a file whose last name is gone.
void ForgetAttributes(const struct stat& status);

// The data access a handle has or asks for, in the bit layout of the share
// modes: FILE_SHARE_READ for read, _WRITE for write, _DELETE for delete.
using DataAccess = DWORD;

// One handle's place in the share table, released when it is destroyed.
class ShareLease {
 public:
  ShareLease() = default;
  ShareLease(FileKey key, std::uint64_t id) : key_(key), id_(id) {}
  ShareLease(ShareLease&& other) noexcept;
  ShareLease& operator=(ShareLease&& other) noexcept;
  ShareLease(const ShareLease&) = delete;
  ShareLease& operator=(const ShareLease&) = delete;
  ~ShareLease();

 private:
  FileKey key_{};
  std::uint64_t id_ = 0;  // 0: holds no place
};

// Admits a handle with `access` and `share` on the file `key` unless it
// conflicts with a handle open on it: the new access outside an open
// handle's share mode, or an open handle's access outside the new share
// mode. A handle without data access takes no place and always fits.
// False on a conflict (the caller sets ERROR_SHARING_VIOLATION).
bool AcquireShare(FileKey key, DataAccess access, DWORD share,
                  ShareLease* lease);

// Whether a handle with `access` and full sharing would be admitted now.
bool ShareAllows(FileKey key, DataAccess access);

}  // namespace pelko::win32

#endif  // PELKO_PLATFORM_WIN32_FILE_RECORDS_H_
