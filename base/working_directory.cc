/*
 * Copies the process's current directory from the Win32 ANSI call.
 */
#include "base/working_directory.h"

#include "platform/win32/processenv.h"
#include "platform/win32/windef.h"

namespace base {

bool CurrentWorkingDirectory(std::string* directory) {
  char buffer[MAX_PATH] = {};
  const DWORD length = GetCurrentDirectoryA(MAX_PATH, buffer);
  // Zero means failure; MAX_PATH or more means the buffer was too small.
  if (length == 0 || length >= MAX_PATH) return false;
  directory->assign(buffer);
  return true;
}

}  // namespace base
