#ifndef PELKO_PLATFORM_WIN32_SHLWAPI_H_
#define PELKO_PLATFORM_WIN32_SHLWAPI_H_

// The shell's path-splitting functions. Only the backslash separates
// components; a root ("C:\", "\", "\\?\C:\") is never removed, so removing
// the last component again and again ends on a text that no longer changes.

#include "platform/win32/windef.h"

// Removes the last component and the backslash before it, keeping a root:
// "C:\a\b" gives "C:\a", "C:\a" gives "C:\", "a" gives "". FALSE when
// nothing was removed.
BOOL PathRemoveFileSpecW(LPWSTR pszPath);
BOOL PathRemoveFileSpecA(LPSTR pszPath);

// The last component: the text after the last "\", "/" or ":" that is not
// the final character ("C:\a\b.txt" gives "b.txt", "C:\a\" gives "a\").
LPWSTR PathFindFileNameW(LPCWSTR pszPath);
LPSTR PathFindFileNameA(LPCSTR pszPath);

#endif  // PELKO_PLATFORM_WIN32_SHLWAPI_H_
