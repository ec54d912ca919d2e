#ifndef PELKO_CLIENT_BASE_FILE_PATH_H_
#define PELKO_CLIENT_BASE_FILE_PATH_H_

// Windows paths as UTF-8 text: the long-path rule, splitting and joining.
// The separator is the backslash; comparisons are byte-wise.

#include <string>
#include <vector>

namespace pelko::filesystem {

// The limit of the long-path rule for most paths, and for creating one
// directory.
inline constexpr int kMaxPathLength = 260;
inline constexpr int kMaxDirectoryPathLength = 248;

// `path` as UTF-16 for the wide file functions. A path whose length in bytes
// plus one exceeds `max_length` gets the "\\?\" prefix, unless it has it.
// False, after Widen's ERROR line, for text that is not UTF-8.
bool WidenPath(const std::string& path, std::u16string* out,
               int max_length = kMaxPathLength);

// `path` without its last component, keeping a root ("C:\a" gives "C:\",
// "C:\" itself, "a" gives ""). Repeated, it ends on a text it no longer
// changes. A path of 260 bytes or more comes back with "\\?\" in front.
std::string Dirname(const std::string& path);

// The last component of `path`.
std::string Basename(const std::string& path);

// `dir` and `name` with one backslash between them; `name` alone for an
// empty `dir`.
std::string JoinPath(const std::string& dir, const std::string& name);

// The parts with a backslash after each but the last, unless the text so
// far is empty or ends with one.
std::string JoinPath(const std::vector<std::string>& parts);

// `path` relative to `base` ("C:\a\b" against "C:\a" gives "b"), or `path`
// unchanged when it does not lie below `base`.
std::string RelativePath(const std::string& path, const std::string& base);

// Appends a backslash unless `path` ends with one.
void AddTrailingSeparator(std::string* path);

// Whether `path` is `dir` or lies below it. "." and ".." components are
// resolved in both first, so a path that climbs out of `dir` is not in it.
bool IsPathInDir(std::string dir, std::string path);

}  // namespace pelko::filesystem

#endif  // PELKO_CLIENT_BASE_FILE_PATH_H_
