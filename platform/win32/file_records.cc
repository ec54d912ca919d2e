/*
 * Keeps one process-wide table, guarded by a single mutex, of attribute records and open-share
 * entries keyed by FileKey. Without a record, attributes are derived from the mode bits.
 * AcquireShare checks a new open against the entries already held for its key and adds one,
 * handing back a ShareLease. Moving over or destroying the lease removes that entry. ShareAllows
 * checks an access against the entries without adding one.
 */
#include "platform/win32/file_records.h"

#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/win32/fileapi.h"

namespace pelko::win32 {
namespace {

// Only these bits are stored; any other bits passed to StoreAttributes are dropped.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_READONLY |
                                  FILE_ATTRIBUTE_HIDDEN |
                                  FILE_ATTRIBUTE_SPARSE_FILE;
constexpr DWORD kAllSharing =
    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// One open handle's entry. The id lets a lease remove exactly its own entry.
struct OpenShare {
  std::uint64_t id;
  DataAccess access;
  DWORD share;
};

// Never destroyed: handles may close during exit.
struct Records {
  std::mutex mutex;
  std::unordered_map<FileKey, DWORD, FileKeyHash> attributes;
  std::unordered_map<FileKey, std::vector<OpenShare>, FileKeyHash> shares;
  std::uint64_t last_share_id = 0;
};

Records& TheRecords() {
  static Records* records = new Records;
  return *records;
}

bool Conflicts(const std::vector<OpenShare>& open, DataAccess access,
               DWORD share) {
  for (const OpenShare& other : open) {
    // The check runs both ways: the new access must be shared by each existing open, and each
    // existing access must be shared by the new open. Example: an open holding write that shares
    // read only blocks a new write, because write & ~read is nonzero.
    if ((access & ~other.share) != 0 || (other.access & ~share) != 0) {
      return true;
    }
  }
  return false;
}

void Release(FileKey key, std::uint64_t id) {
  Records& records = TheRecords();
  const std::lock_guard<std::mutex> lock(records.mutex);
  const auto found = records.shares.find(key);
  if (found == records.shares.end()) return;
  std::vector<OpenShare>& open = found->second;
  for (auto it = open.begin(); it != open.end(); ++it) {
    if (it->id == id) {
      open.erase(it);
      break;
    }
  }
  // Empty lists are erased so that keys of files with no open handles leave the map.
  if (open.empty()) records.shares.erase(found);
}

}  // namespace

DWORD StoredAttributes(const struct stat& status) {
  Records& records = TheRecords();
  const std::lock_guard<std::mutex> lock(records.mutex);
  const auto found = records.attributes.find(FileKey::Of(status));
  if (found != records.attributes.end()) return found->second;
  // With no record, a non-directory lacking the owner write bit reads as read-only. For example,
  // mode 0444 gives READONLY and mode 0644 gives 0.
  return !S_ISDIR(status.st_mode) && (status.st_mode & S_IWUSR) == 0
             ? FILE_ATTRIBUTE_READONLY
             : 0;
}

void StoreAttributes(const struct stat& status, DWORD attributes) {
  Records& records = TheRecords();
  const std::lock_guard<std::mutex> lock(records.mutex);
  records.attributes[FileKey::Of(status)] = attributes & kKeptAttributes;
}

void ForgetAttributes(const struct stat& status) {
  Records& records = TheRecords();
  const std::lock_guard<std::mutex> lock(records.mutex);
  records.attributes.erase(FileKey::Of(status));
}

ShareLease::ShareLease(ShareLease&& other) noexcept
    : key_(other.key_), id_(std::exchange(other.id_, 0)) {}

ShareLease& ShareLease::operator=(ShareLease&& other) noexcept {
  if (this != &other) {
    // The lease's own entry is released before it takes the other lease's entry.
    if (id_ != 0) Release(key_, id_);
    key_ = other.key_;
    id_ = std::exchange(other.id_, 0);
  }
  return *this;
}

ShareLease::~ShareLease() {
  if (id_ != 0) Release(key_, id_);
}

bool AcquireShare(FileKey key, DataAccess access, DWORD share,
                  ShareLease* lease) {
  // A zero access takes no entry and leaves `lease` as it was, so such opens never conflict with
  // anything.
  if (access == 0) return true;
  Records& records = TheRecords();
  std::uint64_t id = 0;
  {
    const std::lock_guard<std::mutex> lock(records.mutex);
    std::vector<OpenShare>& open = records.shares[key];
    if (Conflicts(open, access, share)) return false;
    // The pre-increment makes the first id 1, keeping 0 free to mean an empty lease.
    id = ++records.last_share_id;
    open.push_back({id, access, share});
  }
  *lease = ShareLease(key, id);  // outside the lock: may release an old one
  return true;
}

bool ShareAllows(FileKey key, DataAccess access) {
  Records& records = TheRecords();
  const std::lock_guard<std::mutex> lock(records.mutex);
  const auto found = records.shares.find(key);
  return found == records.shares.end() ||
         !Conflicts(found->second, access, kAllSharing);
}

}  // namespace pelko::win32
