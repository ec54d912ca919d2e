#ifndef PELKO_CLIENT_BASE_FILE_OPERATIONS_H_
#define PELKO_CLIENT_BASE_FILE_OPERATIONS_H_

// Single steps on files and directories by UTF-8 Windows path: each makes
// one or two system calls and returns SUCCESS or the status of the system's
// error; INVALID_ARGUMENT for a path that is not UTF-8.

#include <cstdint>
#include <string>

#include "absl/time/time.h"
#include "apps/haldo/dataservice/proto/status.pb.h"

namespace pelko::filesystem {

// FILE_EXISTS when the name is taken.
haldo::ds::Status CreateDir(const std::string& path);
// An empty file, created only when missing (FILE_EXISTS otherwise).
haldo::ds::Status CreateNewFile(const std::string& path);
haldo::ds::Status RemoveFile(const std::string& path);
// An empty directory, or a link to a directory (the link only).
haldo::ds::Status RemoveEmptyDir(const std::string& path);
// Overwrites an existing `to`.
haldo::ds::Status CopySingleFile(const std::string& from,
                                 const std::string& to);
// Replaces an existing `to`; returns once the move is on disk.
haldo::ds::Status RenamePath(const std::string& from, const std::string& to);
haldo::ds::Status MakeHardLink(const std::string& existing_path,
                               const std::string& link_path);

// Read-only exactly when `mode` lacks the owner-write bit 0200.
haldo::ds::Status SetFileMode(const std::string& path, int mode);
haldo::ds::Status SetHidden(const std::string& path, bool hidden);

// Sets the access and modification times, each clamped into the range a
// file time can hold (1980-01-01 to the end of 2107, UTC).
haldo::ds::Status SetFileTimes(const std::string& path, absl::Time access_time,
                               absl::Time modification_time);

// The bytes available to this user and the total bytes of the volume that
// holds `path` (the current one for ""); a null output is not written.
haldo::ds::Status GetDiskSpace(const std::string& path,
                               std::uint64_t* available, std::uint64_t* total);

// Whether `path` is a link (to a file or a directory); such a name is
// removed or copied as a link, never followed.
bool IsLink(const std::string& path);

}  // namespace pelko::filesystem

#endif  // PELKO_CLIENT_BASE_FILE_OPERATIONS_H_
