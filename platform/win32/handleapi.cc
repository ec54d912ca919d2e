/*
 * CloseHandle removes the handle from the kernel-object table and reports ERROR_INVALID_HANDLE
 * when the table holds no such handle.
 */
#include "platform/win32/handleapi.h"

#include "platform/win32/errhandlingapi.h"
#include "platform/win32/kernel_objects.h"
#include "platform/win32/winerror.h"

BOOL CloseHandle(HANDLE hObject) {
  if (!pelko::win32::RemoveKernelObject(hObject)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}
