// The volume enumeration of fileapi.h: FindFirstVolumeW, FindNextVolumeW,
// FindVolumeClose.

#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/win32/errhandlingapi.h"
#include "platform/win32/fileapi.h"
#include "platform/win32/volume_table.h"
#include "platform/win32/winerror.h"

namespace {

using pelko::win32::CurrentVolumeTable;
using pelko::win32::ScriptedFailure;
using pelko::win32::VolumeTable;

// An open enumeration over the names listed when it started.
struct VolumeSearch {
  // The enumeration's names, moved out of the volume table when FindFirstVolumeW succeeds, so
  // later changes to the table do not reach an open search; repeats stay as listed.
  std::vector<std::u16string> names;
  // Index of the name the next FindNextVolumeW hands out. FindFirstVolumeW sets it to 1 because it
  // already gave names[0]; it equals names.size() once the search has ended.
  std::size_t next = 0;
  // What the enumeration ends with.
  DWORD end_error = ERROR_NO_MORE_FILES;
};

// The open enumerations, by handle; a handle is the search's address.
class VolumeSearches {
 public:
  HANDLE Open(std::unique_ptr<VolumeSearch> search) {
    // The handle is the heap address of the search, taken before ownership moves into the map; it
    // stays valid until Close erases the entry.
    const HANDLE handle = search.get();
    std::lock_guard<std::mutex> lock(mutex_);
    searches_.emplace(handle, std::move(search));
    return handle;
  }

  // Runs `use` on the search of `handle` under the lock; ERROR_INVALID_HANDLE
  // when there is none.
  template <typename Use>
  BOOL With(HANDLE handle, Use use) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = searches_.find(handle);
    if (found == searches_.end()) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    // `use` runs while the mutex is held, so calls on one handle are serialized; it must not reach
    // back into Searches(), since std::mutex is not recursive.
    return use(*found->second);
  }

  BOOL Close(HANDLE handle) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Erasing destroys the VolumeSearch, so a later call with the same handle finds nothing and
    // gets ERROR_INVALID_HANDLE.
    if (searches_.erase(handle) == 0) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    return TRUE;
  }

 private:
  std::mutex mutex_;
  std::unordered_map<HANDLE, std::unique_ptr<VolumeSearch>> searches_;
};

VolumeSearches& Searches() {
  // Built on the first call and never deleted, so the table stays reachable for the rest of the
  // program.
  static VolumeSearches* searches = new VolumeSearches;
  return *searches;
}

// Copies `name` and its NUL into `buffer`, `length` characters long.
bool CopyName(const std::u16string& name, LPWSTR buffer, DWORD length) {
  // A name needs size() + 1 characters; a 49-character name fits a length of 50 but fails at 49,
  // and a length of 0 fails for every name.
  if (name.size() >= length) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return false;
  }
  // std::u16string::copy writes no terminator, hence the explicit NUL.
  name.copy(buffer, name.size());
  buffer[name.size()] = u'\0';
  return true;
}

}  // namespace

HANDLE FindFirstVolumeW(LPWSTR lpszVolumeName, DWORD cchBufferLength) {
  if (lpszVolumeName == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  std::optional<VolumeTable> table = CurrentVolumeTable();
  // Fails with the last error left unchanged here, whatever CurrentVolumeTable left.
  if (!table) return INVALID_HANDLE_VALUE;
  if (table->enumeration.empty()) {
    SetLastError(ERROR_NO_MORE_FILES);
    return INVALID_HANDLE_VALUE;
  }
  if (!CopyName(table->enumeration.front(), lpszVolumeName, cchBufferLength)) {
    return INVALID_HANDLE_VALUE;
  }
  // Checked after the first name is copied, so a scripted failure still leaves that name in the
  // caller's buffer.
  if (const std::optional<DWORD> failure =
          ScriptedFailure(table->failures, "FindFirstVolumeW")) {
    SetLastError(*failure);
    return INVALID_HANDLE_VALUE;
  }
  auto search = std::make_unique<VolumeSearch>();
  search->names = std::move(table->enumeration);
  search->next = 1;
  // The scripted FindNextVolumeW code does not fail a call at once; it becomes the code reported
  // when the names run out, after every name has been handed out.
  search->end_error = ScriptedFailure(table->failures, "FindNextVolumeW")
                          .value_or(ERROR_NO_MORE_FILES);
  return Searches().Open(std::move(search));
}

BOOL FindNextVolumeW(HANDLE hFindVolume, LPWSTR lpszVolumeName,
                     DWORD cchBufferLength) {
  return Searches().With(hFindVolume, [&](VolumeSearch& search) {
    // Checked inside With, so a bad handle is reported before a null buffer.
    if (lpszVolumeName == nullptr) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    // `next` is not advanced here, so every later call keeps failing with the same end code.
    if (search.next == search.names.size()) {
      SetLastError(search.end_error);
      return FALSE;
    }
    if (!CopyName(search.names[search.next], lpszVolumeName, cchBufferLength)) {
      return FALSE;
    }
    // Advanced only after a successful copy, so a buffer that is too small leaves the same name
    // for the next call.
    ++search.next;
    return TRUE;
  });
}

BOOL FindVolumeClose(HANDLE hFindVolume) {
  return Searches().Close(hFindVolume);
}
