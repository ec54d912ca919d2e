/*
 * Implements FileObject teardown, which closes its descriptor, its read and write checks on the
 * stored access bits, and handle lookup through the kernel object table.
 */
#include "platform/win32/file_object.h"

#include <unistd.h>

#include "platform/win32/fileapi.h"

namespace pelko::win32 {

FileObject::~FileObject() { close(descriptor_); }

bool FileObject::can_read() const { return access_ & FILE_SHARE_READ; }

bool FileObject::can_write() const { return access_ & FILE_SHARE_WRITE; }

bool FileObject::can_write_attributes() const {
  return attribute_write_ || can_write();
}

std::shared_ptr<FileObject> LookupFile(HANDLE handle) {
  return LookupKernelObject<FileObject>(handle);
}

}  // namespace pelko::win32
