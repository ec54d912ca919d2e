/*
 * Implements the shell path helpers once, as templates over the character type, with the narrow
 * and wide exports forwarding to them. RemoveFileSpec measures the root with RootLength and cuts
 * at the last backslash at or after it. FindFileName scans forward for the last separator that is
 * followed by a name.
 */
#include "platform/win32/shlwapi.h"

#include <string>
#include <string_view>

namespace {

// The length of the root at the start of `path` (a "\\?\" prefix included).
template <typename Char>
std::size_t RootLength(std::basic_string_view<Char> path) {
  // Examples: "\\?\C:\a" gives 4 for the prefix plus 3, "C:a" gives 2, "\a" gives 1, and "a" gives
  // 0.
  std::size_t prefix = 0;
  if (path.size() >= 4 && path[0] == '\\' && path[1] == '\\' &&
      path[2] == '?' && path[3] == '\\') {
    prefix = 4;
  }
  const std::basic_string_view<Char> rest = path.substr(prefix);
  if (rest.size() >= 2 && rest[1] == ':') {
    return prefix + (rest.size() >= 3 && rest[2] == '\\' ? 3 : 2);
  }
  return prefix + (!rest.empty() && rest[0] == '\\' ? 1 : 0);
}

template <typename Char>
BOOL RemoveFileSpec(Char* path) {
  if (path == nullptr) return FALSE;
  const std::basic_string_view<Char> text = path;
  const std::size_t root = RootLength(text);
  // A backslash inside the root is not cut. For "C:\a" the last backslash is at 2, the root length
  // is 3, so the cut falls at 3 and gives "C:\".
  const std::size_t last = text.rfind(Char('\\'));
  const std::size_t end =
      last != std::basic_string_view<Char>::npos && last >= root ? last : root;
  // Nothing follows the root, as in "" or "C:\", so the text stays as it is.
  if (end >= text.size()) return FALSE;
  path[end] = Char{};
  return TRUE;
}

template <typename Char>
Char* FindFileName(const Char* path) {
  if (path == nullptr) return nullptr;
  const Char* name = path;
  for (const Char* p = path; *p != Char{}; ++p) {
    const bool separator = *p == '\\' || *p == '/' || *p == ':';
    // A separator that ends the text or precedes another separator starts no name, so "C:\a\"
    // yields "a\".
    if (separator && p[1] != Char{} && p[1] != '\\' && p[1] != '/') {
      name = p + 1;
    }
  }
  // The cast lets the exports return a mutable pointer into the caller's own text.
  return const_cast<Char*>(name);
}

}  // namespace

BOOL PathRemoveFileSpecW(LPWSTR pszPath) { return RemoveFileSpec(pszPath); }
BOOL PathRemoveFileSpecA(LPSTR pszPath) { return RemoveFileSpec(pszPath); }
LPWSTR PathFindFileNameW(LPCWSTR pszPath) { return FindFileName(pszPath); }
LPSTR PathFindFileNameA(LPCSTR pszPath) { return FindFileName(pszPath); }
