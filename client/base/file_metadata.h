#ifndef PELKO_CLIENT_BASE_FILE_METADATA_H_
#define PELKO_CLIENT_BASE_FILE_METADATA_H_

#include <cstdint>
#include <ostream>
#include <string>

#include "absl/time/time.h"
#include "apps/haldo/dataservice/proto/status.pb.h"

namespace pelko::filesystem {

enum class FileType {
  REGULAR_FILE = 0,
  DIRECTORY = 1,
  SYMLINK = 2,
  OTHER = 3,
};

// Writes the name; nothing for a value outside the enumeration.
std::ostream& operator<<(std::ostream& stream, FileType type);

// What StatFile reports of one file.
struct FileMetadata {
  std::string path;  // as passed to StatFile
  FileType type = FileType::REGULAR_FILE;
  std::int64_t size = 0;
  bool is_hidden = false;
  absl::Time access_time = absl::UnixEpoch();
  absl::Time modification_time = absl::UnixEpoch();
  std::uint64_t file_id = 0;    // unique within the volume
  std::uint64_t volume_id = 0;  // the volume's serial number
};

// Whether StatFile reports on a link or its target. Here it always reports
// on the target, whatever is asked.
enum class SymlinkResolutionBehavior {
  kFollowSymlinks = 0,
  kDoNotFollowSymlinks = 1,
};

// Fills `out` for the file or directory at `path` (following links).
// `out->path` is set also on failure. INVALID_ARGUMENT for a path that is
// not UTF-8; otherwise the status of the system's error.
haldo::ds::Status StatFile(const std::string& path, FileMetadata* out,
                           SymlinkResolutionBehavior behavior =
                               SymlinkResolutionBehavior::kFollowSymlinks);

bool PathExists(const std::string& path);
bool IsDirectory(const std::string& path);
bool IsRegularFile(const std::string& path);
// Never true here: StatFile follows links.
bool IsSymlink(const std::string& path);

// `path` when it is an existing directory, else the nearest existing
// directory above it (the parent of an existing file). Works on relative
// paths too. UNAVAILABLE_RESOURCE when no directory on the way exists.
haldo::ds::Status GetNearestExistingDir(const std::string& path,
                                        std::string* dir);

// The user's temporary directory, with its final backslash.
haldo::ds::Status GetTempDir(std::string* dir);

}  // namespace pelko::filesystem

#endif  // PELKO_CLIENT_BASE_FILE_METADATA_H_
