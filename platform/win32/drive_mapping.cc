/*
 * Maps drive letters to host directories and translates paths both ways. A letter's directory
 * comes first from an in-process setting, then from a PELKO_DRIVE_<letter> variable holding an
 * absolute path, and C: otherwise falls back to "/". HostPathFromWindows resolves a drive path
 * under its letter's directory and folds "." and "..". WindowsPathFromHost picks the letter whose
 * directory is the longest prefix of the host path. One mutex guards the in-process table.
 */
#include "platform/win32/drive_mapping.h"

#include <array>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "platform/win32/wide_text.h"

namespace pelko::win32 {
namespace {

constexpr int kLetters = 26;

std::mutex& MappingMutex() {
  static std::mutex mutex;
  return mutex;
}

// Directories set in process, by letter index; empty for none.
std::array<std::string, kLetters>& ProcessMappings() {
  // Index 0 is A and 25 is Z. The table and its mutex are function-local statics, built on first
  // use.
  static std::array<std::string, kLetters> mappings;
  return mappings;
}

// The index of an ASCII letter, or -1.
int LetterIndex(char32_t letter) {
  // Both cases share an index: 'c' and 'C' both give 2.
  if (letter >= 'a' && letter <= 'z') return static_cast<int>(letter - 'a');
  if (letter >= 'A' && letter <= 'Z') return static_cast<int>(letter - 'A');
  return -1;
}

// `directory` without trailing slashes, keeping "/".
std::string WithoutTrailingSlash(std::string directory) {
  while (directory.size() > 1 && directory.back() == '/') directory.pop_back();
  return directory;
}

std::optional<std::string> DirectoryOfIndex(int index) {
  {
    std::lock_guard<std::mutex> lock(MappingMutex());
    // The mapping is copied out under the lock; the environment is read after the lock is
    // released.
    if (!ProcessMappings()[index].empty()) return ProcessMappings()[index];
  }
  // For index 3 the variable is PELKO_DRIVE_D. A value that does not start with '/' is ignored.
  const std::string variable =
      std::string("PELKO_DRIVE_") + static_cast<char>('A' + index);
  const char* value = std::getenv(variable.c_str());
  if (value != nullptr && value[0] == '/') return WithoutTrailingSlash(value);
  // C: maps to the root unless it is set otherwise; other unset letters have no directory.
  if (index == 'C' - 'A') return std::string("/");
  return std::nullopt;
}

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

}  // namespace

bool SetDriveDirectory(char letter, const std::string& directory) {
  const int index = LetterIndex(static_cast<unsigned char>(letter));
  // An empty directory is accepted and clears the in-process setting, so the environment or the
  // default applies again.
  if (index < 0 || (!directory.empty() && directory[0] != '/')) return false;
  std::lock_guard<std::mutex> lock(MappingMutex());
  ProcessMappings()[index] = WithoutTrailingSlash(directory);
  return true;
}

std::optional<std::string> DriveDirectory(char letter) {
  const int index = LetterIndex(static_cast<unsigned char>(letter));
  if (index < 0) return std::nullopt;
  return DirectoryOfIndex(index);
}

std::optional<std::string> HostPathFromWindows(std::u16string_view path) {
  // Strips the "\\?\" long-path prefix. The path must then start with a letter and a colon,
  // followed by nothing or a separator, so "C:foo" is refused.
  constexpr std::u16string_view kLongPrefix = u"\\\\?\\";
  if (path.substr(0, kLongPrefix.size()) == kLongPrefix) {
    path.remove_prefix(kLongPrefix.size());
  }
  if (path.size() < 2 || path[1] != u':' || LetterIndex(path[0]) < 0 ||
      (path.size() > 2 && !IsSeparator(path[2]))) {
    return std::nullopt;
  }
  std::optional<std::string> directory = DirectoryOfIndex(LetterIndex(path[0]));
  if (!directory) return std::nullopt;

  std::vector<std::u16string_view> components;
  // Splits on either kind of slash and drops empty parts and ".". A ".." removes the last part but
  // never climbs above the drive root. For example, "C:\a\.\b\..\c" with C: at "/srv" keeps a and
  // c and gives "/srv/a/c".
  for (std::size_t start = 2; start < path.size();) {
    std::size_t end = start;
    while (end < path.size() && !IsSeparator(path[end])) ++end;
    const std::u16string_view component = path.substr(start, end - start);
    if (component == u"..") {
      if (!components.empty()) components.pop_back();
    } else if (!component.empty() && component != u".") {
      components.push_back(component);
    }
    start = end + 1;
  }
  // The root starts empty so that parts join as "/a" rather than "//a". A bare "D:" gives just the
  // drive's directory, or "/".
  std::string host = *directory == "/" ? "" : *directory;
  for (const std::u16string_view component : components) {
    host += '/';
    host += Utf8FromWide(component);
  }
  return host.empty() ? "/" : host;
}

std::optional<std::u16string> WindowsPathFromHost(std::string_view host_path) {
  int best_index = -1;
  std::size_t best_length = 0;
  for (int index = 0; index < kLetters; ++index) {
    // Consults all 26 letters, reading the environment for each one that has no in-process
    // setting.
    const std::optional<std::string> directory = DirectoryOfIndex(index);
    if (!directory) continue;
    // A view of `*directory` itself: "/" is the empty prefix.
    const std::string_view prefix =
        *directory == "/" ? std::string_view() : std::string_view(*directory);
    // The prefix must end at a component boundary: "/srv" holds "/srv/x" but not "/srvx".
    const bool holds =
        host_path.substr(0, prefix.size()) == prefix &&
        (host_path.size() == prefix.size() || host_path[prefix.size()] == '/');
    // The strict comparison keeps the lowest letter on ties. With C: at "/" and D: at "/srv",
    // "/srv/x" goes to D, because 4 is greater than 0.
    if (holds && (best_index < 0 || prefix.size() > best_length)) {
      best_index = index;
      best_length = prefix.size();
    }
  }
  if (best_index < 0) return std::nullopt;
  std::u16string windows = {static_cast<char16_t>(u'A' + best_index), u':'};
  // The rest keeps its leading slash, which becomes the backslash after the colon. With D: at
  // "/srv", "/srv/x" gives "D:\x" and "/srv" alone gives "D:\".
  std::u16string rest = WideFromUtf8(host_path.substr(best_length));
  for (char16_t& c : rest) {
    if (c == u'/') c = u'\\';
  }
  return windows + (rest.empty() ? u"\\" : rest);
}

}  // namespace pelko::win32
