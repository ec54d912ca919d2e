/*
 * Keeps the calling thread's last-error code, translates errno values to Win32 codes, and emulates
 * RaiseException. The thread-naming exception is the only one RaiseException acts on. Its record
 * is copied out of the argument words, the name is cut to the kernel's 15 bytes, and it goes to
 * the calling thread through pthread or to another thread of the process through that thread's
 * comm file under /proc. Any other code prints the code on standard error and aborts the process.
 */
#include "platform/win32/errhandlingapi.h"

#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "platform/win32/winerror.h"

namespace {

// Each thread starts at ERROR_SUCCESS and sees only the value it set itself.
thread_local DWORD last_error = ERROR_SUCCESS;

}  // namespace

DWORD GetLastError() { return last_error; }

void SetLastError(DWORD error) { last_error = error; }

DWORD Win32ErrorFromErrno(int error) {
  switch (error) {
    case 0:
      return ERROR_SUCCESS;
    case ENOENT:
      return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
      return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
      return ERROR_ACCESS_DENIED;
    case EBADF:
      return ERROR_INVALID_HANDLE;
    case ENOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    case EMFILE:
    case ENFILE:
      return ERROR_TOO_MANY_OPEN_FILES;
    case EEXIST:
      return ERROR_ALREADY_EXISTS;
    case ENOSPC:
      return ERROR_DISK_FULL;
    case EROFS:
      return ERROR_WRITE_PROTECT;
    case ENAMETOOLONG:
      return ERROR_FILENAME_EXCED_RANGE;
    case ENOSYS:
      return ERROR_CALL_NOT_IMPLEMENTED;
    case EILSEQ:
      return ERROR_NO_UNICODE_TRANSLATION;
    case EFBIG:
      return ERROR_FILE_TOO_LARGE;
    case EIO:
      return ERROR_IO_DEVICE;
    default:
      // Any errno not listed above lands here; for example EXDEV becomes ERROR_INVALID_PARAMETER.
      return ERROR_INVALID_PARAMETER;
  }
}

namespace {

constexpr DWORD kThreadNameExceptionCode = 0x406D1388;
constexpr DWORD kThreadNameRecordType = 0x1000;
constexpr DWORD kCallingThread = 0xFFFFFFFF;

// The layout of the thread-naming record in its three argument words.
struct ThreadNameRecord {
  DWORD type;
  const char* name;
  DWORD thread_id;
  DWORD flags;
};
// With 8-byte words, type and its padding take one word, the name pointer one, and thread_id and
// flags share the third, so the record is exactly the three words memcpy reads.
static_assert(sizeof(ThreadNameRecord) == 3 * sizeof(ULONG_PTR));

// Kernel thread names hold 15 bytes and a NUL.
constexpr std::size_t kMaxThreadNameLength = 15;

void NameThread(DWORD arguments_count, const ULONG_PTR* arguments) {
  ThreadNameRecord record;
  // A record of any other size, or no argument array, names nothing and returns as a handled
  // exception.
  if (arguments_count != 3 || arguments == nullptr) return;
  std::memcpy(&record, arguments, sizeof(record));
  if (record.type != kThreadNameRecordType || record.name == nullptr) return;
  // strnlen stops at 15 bytes, so "a_name_longer_than_fifteen_bytes" becomes "a_name_longer_t",
  // leaving room for the NUL in the kernel's 16-byte name.
  const std::string name(record.name,
                         strnlen(record.name, kMaxThreadNameLength));
  // The caller can be named either by the 0xFFFFFFFF marker or by its own kernel thread id; both
  // take the pthread path.
  if (record.thread_id == kCallingThread ||
      record.thread_id == static_cast<DWORD>(gettid())) {
    pthread_setname_np(pthread_self(), name.c_str());
    return;
  }
  // Another thread is renamed by writing its comm file. If the id names no thread of this process,
  // the file cannot be opened and the write does nothing.
  std::ofstream("/proc/self/task/" + std::to_string(record.thread_id) + "/comm")
      << name;
}

}  // namespace

void RaiseException(DWORD dwExceptionCode, DWORD /*dwExceptionFlags*/,
                    DWORD nNumberOfArguments, const ULONG_PTR* lpArguments) {
  if (dwExceptionCode == kThreadNameExceptionCode) {
    NameThread(nNumberOfArguments, lpArguments);
    return;
  }
  // No handlers exist, so an unknown code is fatal; the message comes before abort so the code is
  // visible in the output.
  std::fprintf(stderr, "Unhandled exception 0x%08X\n", dwExceptionCode);
  std::abort();
}
