/*
 * Turns Win32 file handles into POSIX descriptors and stdio streams. _open_osfhandle duplicates
 * the descriptor behind a handle and records, in a process-wide table, that the new descriptor
 * owns that handle. _close closes a descriptor and then the handle recorded for it. _fdopen wraps
 * a descriptor in a cookie stream whose close callback goes through _close, so closing the stream
 * releases the handle too.
 */
#include "platform/win32/crt_io.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "platform/win32/file_object.h"
#include "platform/win32/handleapi.h"

namespace {

// The handles that descriptors took over. Never destroyed: streams may be
// closed during exit.
struct Descriptors {
  std::mutex mutex;
  std::unordered_map<int, HANDLE> handles;
};

Descriptors& TheDescriptors() {
  static Descriptors* descriptors = new Descriptors;
  return *descriptors;
}

// The handle that `fd` took over, removed from the table; null for none.
HANDLE TakeHandle(int fd) {
  Descriptors& descriptors = TheDescriptors();
  const std::lock_guard<std::mutex> lock(descriptors.mutex);
  const auto found = descriptors.handles.find(fd);
  if (found == descriptors.handles.end()) return nullptr;
  const HANDLE handle = found->second;
  // Erasing the entry lets each handle be closed only once, even if the descriptor number is
  // reused later.
  descriptors.handles.erase(found);
  return handle;
}

// The cookie is the descriptor number stored in the pointer value; no memory lies behind it.
ssize_t ReadCookie(void* cookie, char* buffer, size_t size) {
  return read(static_cast<int>(reinterpret_cast<std::intptr_t>(cookie)), buffer,
              size);
}

ssize_t WriteCookie(void* cookie, const char* buffer, size_t size) {
  const int fd = static_cast<int>(reinterpret_cast<std::intptr_t>(cookie));
  size_t done = 0;
  // Loops over partial writes and retries on EINTR. A failure after some progress reports the
  // bytes written so far, and -1 is returned only when nothing was written.
  while (done < size) {
    const ssize_t count = write(fd, buffer + done, size - done);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return done > 0 ? static_cast<ssize_t>(done) : -1;
    done += static_cast<size_t>(count);
  }
  return static_cast<ssize_t>(done);
}

int SeekCookie(void* cookie, off64_t* offset, int whence) {
  const off64_t position =
      lseek64(static_cast<int>(reinterpret_cast<std::intptr_t>(cookie)),
              *offset, whence);
  if (position < 0) return -1;
  *offset = position;
  return 0;
}

int CloseCookie(void* cookie) {
  return _close(static_cast<int>(reinterpret_cast<std::intptr_t>(cookie)));
}

}  // namespace

int _open_osfhandle(std::intptr_t osfhandle, int flags) {
  const HANDLE handle = reinterpret_cast<HANDLE>(osfhandle);
  const std::shared_ptr<pelko::win32::FileObject> file =
      pelko::win32::LookupFile(handle);
  if (file == nullptr) {
    errno = EBADF;
    return -1;
  }
  // Makes a close-on-exec duplicate, so the handle keeps its own descriptor and the two can be
  // closed independently.
  const int fd = fcntl(file->descriptor(), F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return -1;
  if ((flags & _O_APPEND) &&
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_APPEND) != 0) {
    // Saves errno across close so the caller sees the fcntl failure.
    const int error = errno;
    close(fd);
    errno = error;
    return -1;
  }
  Descriptors& descriptors = TheDescriptors();
  const std::lock_guard<std::mutex> lock(descriptors.mutex);
  // From here on, _close(fd) also closes `handle`.
  descriptors.handles[fd] = handle;
  return fd;
}

std::FILE* _fdopen(int fd, const char* mode) {
  if (fd < 0 || fcntl(fd, F_GETFD) < 0) {
    errno = EBADF;
    return nullptr;
  }
  const cookie_io_functions_t functions = {ReadCookie, WriteCookie, SeekCookie,
                                           CloseCookie};
  // The descriptor number travels as the cookie, and closing the stream runs CloseCookie, which
  // calls _close.
  return fopencookie(reinterpret_cast<void*>(static_cast<std::intptr_t>(fd)),
                     mode, functions);
}

int _close(int fd) {
  const int result = close(fd);
  // Keeps close's errno, because the handle cleanup below could change it.
  const int error = errno;
  // Runs even when close failed, so the table entry and the handle are released either way.
  if (const HANDLE handle = TakeHandle(fd)) CloseHandle(handle);
  errno = error;
  return result;
}
