/*
 * Handles Windows paths held as UTF-8. WidenPath converts a path to UTF-16 and adds the long-path
 * prefix when the path is too long. Dirname and Basename pass the wide form to shell path
 * functions that edit it in place or point into it, and fall back to the raw bytes with the ANSI
 * variants when widening or narrowing fails. Joining, relative paths and containment are pure
 * byte-wise string work on backslash separators.
 */
#include "client/base/file_path.h"

#include "absl/strings/match.h"
#include "absl/strings/str_join.h"
#include "absl/strings/str_split.h"
#include "client/base/logging.h"
#include "client/base/wide_conversions.h"
#include "platform/win32/shlwapi.h"

namespace pelko::filesystem {
namespace {

constexpr char kLongPathPrefix[] = "\\\\?\\";

// Applies `wide_function` to the wide form of `path` and narrows the text it
// points to; when the path is not UTF-8, applies `byte_function` to its
// bytes instead and clears `utf8`.
template <typename WideFunction, typename ByteFunction>
std::string SplitWithShell(const std::string& path, WideFunction wide_function,
                           ByteFunction byte_function, bool* utf8) {
  std::u16string wide;
  std::string result;
  if (WidenPath(path, &wide)) {
    // The shell function edits the buffer in place or returns a pointer into it, so the result is
    // read up to the first NUL.
    const char16_t* part = wide_function(wide.data());
    if (Narrow(std::u16string_view(part), &result)) {
      *utf8 = true;
      return result;
    }
  }
  *utf8 = false;
  // The byte variants write into their argument, so they get a copy and `path` stays const.
  std::string copy = path;
  return std::string(byte_function(copy.data()));
}

const char16_t* RemoveFileSpec(char16_t* path) {
  // Its BOOL result is dropped, and the buffer, truncated in place, is returned so it fits
  // SplitWithShell's pointer contract.
  PathRemoveFileSpecW(path);
  return path;
}

const char* RemoveFileSpecBytes(char* path) {
  PathRemoveFileSpecA(path);
  return path;
}

// `path` with "." and ".." components resolved, ".." stopping at the first
// component (the root).
std::string Normalize(const std::string& path) {
  // Example: "C:\a\..\b" splits into C:, a, .., b; the ".." pops a, giving "C:\b". With only the
  // root left, ".." pops nothing.
  std::vector<std::string> kept;
  const std::vector<std::string> parts = absl::StrSplit(path, '\\');
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const std::string& part = parts[i];
    // The i > 0 test keeps a leading "." or ".." as a literal component.
    if (part == "." && i > 0) continue;
    if (part == ".." && i > 0) {
      if (kept.size() > 1) kept.pop_back();
      continue;
    }
    // Empty parts are kept, so a trailing backslash survives the round trip ("C:\a\" stays
    // "C:\a\").
    kept.push_back(part);
  }
  return absl::StrJoin(kept, "\\");
}

}  // namespace

bool WidenPath(const std::string& path, std::u16string* out, int max_length) {
  // The length is in UTF-8 bytes, not UTF-16 units. For example, 259 bytes plus one equals 260 and
  // is not prefixed, while 260 bytes is. The cast keeps the comparison signed.
  if (static_cast<long long>(path.size()) + 1 > max_length &&
      !absl::StartsWith(path, kLongPathPrefix)) {
    return Widen(kLongPathPrefix + path, out);
  }
  return Widen(path, out);
}

std::string Dirname(const std::string& path) {
  bool utf8 = true;
  std::string result =
      SplitWithShell(path, RemoveFileSpec, RemoveFileSpecBytes, &utf8);
  if (!utf8) {
    PELKO_LOG(ERROR)
        << "Unable to process path as UTF-8; falling back to ASCII";
  }
  return result;
}

std::string Basename(const std::string& path) {
  bool utf8 = true;
  std::string result =
      SplitWithShell(path, PathFindFileNameW, PathFindFileNameA, &utf8);
  if (!utf8) {
    PELKO_LOG(ERROR)
        << "Unable to process path as UTF-8; falling back to ASCII";
  }
  return result;
}

std::string JoinPath(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  // No second backslash is added when `dir` already ends with one.
  if (dir.back() == '\\') return dir + name;
  return dir + "\\" + name;
}

std::string JoinPath(const std::vector<std::string>& parts) {
  std::string joined;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    joined += parts[i];
    // Example {"a","","b"}: "a" gets a backslash, the empty part adds nothing because the text
    // already ends with one, and the result is "a\b".
    if (i + 1 < parts.size() && !joined.empty() && joined.back() != '\\') {
      joined += '\\';
    }
  }
  return joined;
}

std::string RelativePath(const std::string& path, const std::string& base) {
  // A plain prefix test; the checks below decide whether the match ends at a component boundary.
  if (!base.empty() && !absl::StartsWith(path, base)) return path;
  const std::string rest = path.substr(base.size());
  // An equal path gives the empty rest, and a base ending in a backslash already ends at a
  // boundary.
  if (path == base || (!base.empty() && base.back() == '\\')) return rest;
  if (!rest.empty() && rest.front() == '\\') return rest.substr(1);
  // Example "C:\ab" against "C:\a": the rest "b" does not start with a backslash, so the path
  // comes back unchanged.
  return path;
}

void AddTrailingSeparator(std::string* path) {
  if (path->empty() || path->back() != '\\') *path += '\\';
}

bool IsPathInDir(std::string dir, std::string path) {
  dir = Normalize(dir);
  path = Normalize(path);
  // With the trailing separator, "C:\ab" no longer matches the prefix "C:\a\".
  AddTrailingSeparator(&dir);
  if (absl::StartsWith(path, dir)) return true;
  // Handles `path` equal to `dir` itself, with or without a trailing backslash.
  AddTrailingSeparator(&path);
  return path == dir;
}

}  // namespace pelko::filesystem
