/*
 * Lists, creates, removes and copies directory trees through Win32 calls, converting UTF-8 paths
 * to UTF-16 and Windows errors to statuses. ListDir feeds ListDirWithMetadata, which CopyDir calls
 * for each directory; CopyDir also calls CreateDirRecursive for each target and CopyLink for
 * links, and RemoveDir recurses through ListDir. Links are detected with IsLink before any type
 * check, because StatFile reports a link's target; recursing on that type would walk outside the
 * tree.
 */
#include "client/base/file_tree.h"

#include <deque>
#include <utility>

#include "absl/cleanup/cleanup.h"
#include "client/base/file_operations.h"
#include "client/base/file_path.h"
#include "client/base/logging.h"
#include "client/base/status_text.h"
#include "client/base/wide_conversions.h"
#include "client/base/win_util.h"
#include "platform/win32/errhandlingapi.h"
#include "platform/win32/fileapi.h"
#include "platform/win32/winbase.h"

namespace pelko::filesystem {
namespace {

bool IsDotOrDotDot(std::u16string_view name) {
  return name == u"." || name == u"..";
}

haldo::ds::Status LastErrorStatus() {
  return ConvertWin32ErrorToStatus(GetLastError());
}

// Makes `to` a link to where the link `from` leads.
haldo::ds::Status CopyLink(const FileMetadata& from, const std::string& to) {
  std::u16string wide_from;
  std::u16string wide_to;
  if (!WidenPath(from.path, &wide_from) || !WidenPath(to, &wide_to)) {
    return haldo::ds::INVALID_ARGUMENT;
  }
  // The link itself is not asked for, so the handle is to what it leads to.
  // FILE_FLAG_BACKUP_SEMANTICS lets that be a directory, access 0 asks only for a handle, and full
  // sharing avoids blocking anyone.
  const HANDLE target =
      CreateFileW(wide_from.c_str(), 0,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (target == INVALID_HANDLE_VALUE) return LastErrorStatus();
  std::u16string final_path(MAX_PATH, u'\0');
  DWORD length = GetFinalPathNameByHandleW(target, final_path.data(),
                                           final_path.size(), 0);
  // When the buffer is too small, the call returns the size needed, including the terminating
  // zero, so the string is grown to that and the call repeated; on success the length excludes the
  // zero.
  if (length >= final_path.size()) {
    final_path.resize(length);
    length = GetFinalPathNameByHandleW(target, final_path.data(),
                                       final_path.size(), 0);
  }
  // The status is taken before CloseHandle, which could change the last error.
  const haldo::ds::Status status =
      length == 0 ? LastErrorStatus() : haldo::ds::SUCCESS;
  CloseHandle(target);
  if (status != haldo::ds::SUCCESS) return status;
  // Trims the unused tail so the path ends at its last character.
  final_path.resize(length);
  // StatFile reports a link's target, so the new link is a directory link exactly when the old one
  // leads to a directory.
  const DWORD flags =
      from.type == FileType::DIRECTORY ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0;
  return CreateSymbolicLinkW(wide_to.c_str(), final_path.c_str(), flags)
             ? haldo::ds::SUCCESS
             : LastErrorStatus();
}

}  // namespace

haldo::ds::Status ListDir(const std::string& path,
                          std::vector<std::string>* names) {
  FileMetadata metadata;
  // StatFile comes first, so a missing path returns its status without a log line, and a file is
  // told apart from a directory before any search.
  const haldo::ds::Status status = StatFile(path, &metadata);
  if (status != haldo::ds::SUCCESS) return status;
  if (metadata.type != FileType::DIRECTORY) {
    PELKO_LOG(ERROR) << "Called ReadDir on non-directory.";
    return haldo::ds::FILE_IS_NOT_A_DIRECTORY;
  }
  std::u16string pattern;
  if (!WidenPath(path + "\\*", &pattern)) return haldo::ds::INVALID_ARGUMENT;
  WIN32_FIND_DATAW entry;
  const HANDLE search = FindFirstFileW(pattern.c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) {
    const haldo::ds::Status failure = LastErrorStatus();
    PELKO_LOG(ERROR) << "Failed to ReadDir '" << path
                     << "': " << StatusText(failure);
    return failure;
  }
  // Closes the search on every return below, including the early one for a name that cannot be
  // converted.
  const absl::Cleanup close = [search] { FindClose(search); };
  do {
    const std::u16string_view name(entry.cFileName);
    // In a do-while, continue jumps to the condition, so FindNextFileW still advances past "." and
    // "..".
    if (IsDotOrDotDot(name)) continue;
    std::string narrow;
    if (!Narrow(name, &narrow)) {
      PELKO_LOG(ERROR) << "Failed to read child filename";
      return haldo::ds::INVALID_ARGUMENT;
    }
    // Names appended before a failing one stay in `*names`.
    names->push_back(std::move(narrow));
  } while (FindNextFileW(search, &entry));
  return haldo::ds::SUCCESS;
}

haldo::ds::Status ListDirWithMetadata(const std::string& path,
                                      std::vector<FileMetadata>* entries) {
  std::vector<std::string> names;
  const haldo::ds::Status status = ListDir(path, &names);
  if (status != haldo::ds::SUCCESS) return status;
  for (const std::string& name : names) {
    FileMetadata metadata;
    const haldo::ds::Status stat = StatFile(JoinPath(path, name), &metadata);
    if (stat == haldo::ds::UNAVAILABLE_RESOURCE) continue;  // gone meanwhile
    if (stat != haldo::ds::SUCCESS) return stat;
    entries->push_back(std::move(metadata));
  }
  return haldo::ds::SUCCESS;
}

haldo::ds::Status CreateDirRecursive(const std::string& path) {
  std::vector<std::string> missing;
  // Up to an existing directory, a root, or "" (the current directory).
  for (std::string current = path; !current.empty();) {
    FileMetadata metadata;
    const haldo::ds::Status status = StatFile(current, &metadata);
    if (status == haldo::ds::SUCCESS) {
      if (metadata.type != FileType::DIRECTORY) {
        return haldo::ds::FILE_IS_NOT_A_DIRECTORY;
      }
      break;
    }
    // Any failure other than not-found ends the walk with that status, before anything is created.
    if (status != haldo::ds::UNAVAILABLE_RESOURCE) return status;
    missing.push_back(current);
    const std::string parent = Dirname(current);
    // Dirname returning its own input means a root was reached; stopping there avoids an endless
    // loop.
    if (parent == current) break;
    current = parent;
  }
  // Creating from the back makes each parent before its child: X:\a, then X:\a\b, then X:\a\b\c.
  while (!missing.empty()) {
    const haldo::ds::Status status = CreateDir(missing.back());
    // A failure here leaves the directories created so far in place.
    if (status != haldo::ds::SUCCESS) return status;
    missing.pop_back();
  }
  return haldo::ds::SUCCESS;
}

haldo::ds::Status RemoveDir(const std::string& path) {
  std::vector<std::string> names;
  haldo::ds::Status result = ListDir(path, &names);
  if (result == haldo::ds::SUCCESS) {
    for (const std::string& name : names) {
      const std::string entry = JoinPath(path, name);
      // A link goes as a link: what it leads to is not this tree's.
      const haldo::ds::Status status =
          IsLink(entry)
              ? (IsDirectory(entry) ? RemoveEmptyDir(entry) : RemoveFile(entry))
          : IsDirectory(entry) ? RemoveDir(entry)
                               : RemoveFile(entry);
      // A failing entry is logged and its status kept, but the loop goes on so as much as possible
      // is removed; when several fail, the last status is returned.
      if (status != haldo::ds::SUCCESS) {
        PELKO_LOG(ERROR) << "Failed to remove " << entry << ", "
                         << StatusText(status) << ".";
        result = status;
      }
    }
  }
  // The directory itself is removed only when every entry went; otherwise the same status is
  // logged once more for the directory, so a deep failure is logged once at each level.
  if (result == haldo::ds::SUCCESS) {
    result = RemoveEmptyDir(path);
    if (result == haldo::ds::SUCCESS) return haldo::ds::SUCCESS;
  }
  PELKO_LOG(ERROR) << "Failed to remove directory " << path << ", "
                   << StatusText(result) << ".";
  return result;
}

haldo::ds::Status CopyDir(const std::string& from, const std::string& to) {
  // Checked before anything is created, so a refused copy leaves no trace.
  if (IsPathInDir(from, to)) {
    PELKO_LOG(ERROR) << "Refusing to copy dir '" << from << "' into itself: '"
                     << to << "'";
    return haldo::ds::INVALID_ARGUMENT;
  }
  // A FIFO queue of source and target pairs gives breadth-first order: a directory's files are
  // copied before any of its subdirectories is entered.
  std::deque<std::pair<std::string, std::string>> pending = {{from, to}};
  while (!pending.empty()) {
    // The pair is moved out before pop_front destroys the front element.
    const auto [source, target] = std::move(pending.front());
    pending.pop_front();
    std::vector<FileMetadata> entries;
    haldo::ds::Status status = ListDirWithMetadata(source, &entries);
    if (status != haldo::ds::SUCCESS) {
      PELKO_LOG(ERROR) << "Failed to read dir '" << source
                       << "': " << StatusText(status);
      return status;
    }
    status = CreateDirRecursive(target);
    // FILE_EXISTS is tolerated, so an existing target does not stop the copy.
    if (status != haldo::ds::SUCCESS && status != haldo::ds::FILE_EXISTS) {
      PELKO_LOG(ERROR) << "Failed to create dir '" << target
                       << "': " << StatusText(status);
      return status;
    }
    for (const FileMetadata& entry : entries) {
      const std::string entry_target = JoinPath(target, Basename(entry.path));
      // A link is copied as a link: what it leads to is not this tree's.
      const bool link = IsLink(entry.path);
      if (!link && entry.type == FileType::DIRECTORY) {
        pending.emplace_back(entry.path, entry_target);
        continue;
      }
      // Anything that is not a link, a directory or a regular file is skipped without error.
      if (!link && entry.type != FileType::REGULAR_FILE) continue;
      status = link ? CopyLink(entry, entry_target)
                    : CopySingleFile(entry.path, entry_target);
      // The first failure ends the copy and leaves whatever was copied so far in place.
      if (status != haldo::ds::SUCCESS) {
        PELKO_LOG(ERROR) << "Failed to copy file '" << entry.path << "' to '"
                         << entry_target << "': " << StatusText(status);
        return status;
      }
    }
  }
  return haldo::ds::SUCCESS;
}

}  // namespace pelko::filesystem
