/*
 * DeviceIoControl handles only FSCTL_SET_SPARSE, on handles used without OVERLAPPED. It looks up
 * the file object and requires attribute-write access and a regular file. It then adds the sparse
 * flag to the stored attributes; the input and output buffers are never read or written.
 */
#include "platform/win32/ioapiset.h"

#include <sys/stat.h>

#include <cerrno>
#include <memory>

#include "platform/win32/fail.h"
#include "platform/win32/file_info.h"
#include "platform/win32/file_object.h"
#include "platform/win32/file_records.h"
#include "platform/win32/winerror.h"

BOOL DeviceIoControl(HANDLE hDevice, DWORD dwIoControlCode,
                     LPVOID /*lpInBuffer*/, DWORD /*nInBufferSize*/,
                     LPVOID /*lpOutBuffer*/, DWORD /*nOutBufferSize*/,
                     LPDWORD lpBytesReturned, LPOVERLAPPED lpOverlapped) {
  using pelko::win32::Fail;
  const std::shared_ptr<pelko::win32::FileObject> file =
      pelko::win32::LookupFile(hDevice);
  // Returns FALSE without setting a code here, leaving what LookupFile left.
  if (file == nullptr) return FALSE;
  if (lpOverlapped != nullptr) return Fail(ERROR_INVALID_PARAMETER, FALSE);
  if (dwIoControlCode != FSCTL_SET_SPARSE) {
    // Any other control code gets ERROR_INVALID_FUNCTION.
    return Fail(ERROR_INVALID_FUNCTION, FALSE);
  }
  if (!file->can_write_attributes()) return Fail(ERROR_ACCESS_DENIED, FALSE);
  struct stat status;
  if (fstat(file->descriptor(), &status) != 0) {
    return Fail(pelko::win32::HandleError(errno), FALSE);
  }
  // Only files of a file system can be sparse; a device cannot.
  if (!S_ISREG(status.st_mode)) return Fail(ERROR_INVALID_FUNCTION, FALSE);
  // The flag is OR-ed into the attributes already stored, so marking a file sparse twice leaves
  // the same value.
  pelko::win32::StoreAttributes(status, pelko::win32::StoredAttributes(status) |
                                            FILE_ATTRIBUTE_SPARSE_FILE);
  // Nothing is written to the output buffer, so the count is 0.
  if (lpBytesReturned != nullptr) *lpBytesReturned = 0;
  return TRUE;
}
