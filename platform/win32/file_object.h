#ifndef PELKO_PLATFORM_WIN32_FILE_OBJECT_H_
#define PELKO_PLATFORM_WIN32_FILE_OBJECT_H_

#include <memory>
#include <utility>

#include "platform/win32/file_records.h"
#include "platform/win32/kernel_objects.h"
#include "platform/win32/windef.h"

namespace pelko::win32 {

// The object behind a file handle of CreateFileW: a host descriptor, the
// data access the handle was opened with, and its place in the share table.
// Destroying it closes the descriptor and frees the place.
class FileObject : public KernelObject {
 public:
  FileObject(int descriptor, DataAccess access, bool attribute_write,
             ShareLease lease)
      : descriptor_(descriptor),
        access_(access),
        attribute_write_(attribute_write),
        lease_(std::move(lease)) {}
  ~FileObject() override;

  int descriptor() const { return descriptor_; }
  bool can_read() const;
  bool can_write() const;
  // Write access, or the right to write attributes.
  bool can_write_attributes() const;

 private:
  const int descriptor_;
  const DataAccess access_;
  const bool attribute_write_;
  ShareLease lease_;
};

// The file object of `handle`; null, with ERROR_INVALID_HANDLE, for any
// other handle.
std::shared_ptr<FileObject> LookupFile(HANDLE handle);

}  // namespace pelko::win32

#endif  // PELKO_PLATFORM_WIN32_FILE_OBJECT_H_
