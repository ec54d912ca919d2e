/*
 * Opens files named by UTF-8 Windows paths. OpenFileHandle widens the path and calls CreateFileW.
 * OpenStdioFile turns an fopen-style mode into CreateFileW access and disposition plus C run-time
 * flags, then wraps the handle in a descriptor and a FILE stream, and ReadFileToBuffer reads
 * through such a stream. OpenFstream instead maps the path to a host path and opens the standard
 * stream on that.
 */
#include "client/base/file_open.h"

#include <cerrno>
#include <optional>

#include "client/base/file_path.h"
#include "client/base/logging.h"
#include "client/base/posix_util.h"
#include "client/base/wide_conversions.h"
#include "client/base/win_util.h"
#include "platform/win32/crt_io.h"
#include "platform/win32/emulation.h"
#include "platform/win32/errhandlingapi.h"
#include "platform/win32/fileapi.h"

namespace pelko::filesystem {
namespace {

constexpr DWORD kShareAll =
    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// The bytes read per fread call, into a stack array.
constexpr std::size_t kReadPieceSize = 1024;

// What an fopen-style mode asks of CreateFileW and the C run time.
struct HandleFlags {
  DWORD access;
  DWORD disposition;
  int crt_flags;
};

// The flags of `mode` (one to three characters); nothing for another mode.
std::optional<HandleFlags> ModeToHandleFlags(const std::string& mode) {
  if (mode.empty() || mode.size() > 3) return std::nullopt;
  HandleFlags flags;
  switch (mode[0]) {
    case 'r':
      flags = {GENERIC_READ, OPEN_EXISTING, _O_RDONLY};
      break;
    case 'w':
      flags = {GENERIC_WRITE, CREATE_ALWAYS, _O_WRONLY};
      break;
    case 'a':
      flags = {FILE_APPEND_DATA, OPEN_ALWAYS, _O_APPEND};
      break;
    default:
      return std::nullopt;
  }
  char state = mode[0];
  for (const char c : mode.substr(1)) {
    if (c == 'b') {
      flags.crt_flags |= _O_BINARY;
    } else if (c == '+' && (state == 'r' || state == 'w')) {
      flags.access = GENERIC_READ | GENERIC_WRITE;
      flags.disposition = state == 'r' ? OPEN_EXISTING : CREATE_ALWAYS;
      flags.crt_flags = (flags.crt_flags & _O_BINARY) | _O_RDWR;
      state = '+';
    } else if (c == '+') {
      flags.access |= GENERIC_READ;
      flags.disposition = OPEN_ALWAYS;
      state = '+';
    } else {
      PELKO_LOG(ERROR) << "Unrecognized mode character " << c
                       << " in mode line " << mode;
      return std::nullopt;
    }
  }
  return flags;
}

}  // namespace

haldo::ds::Status OpenFileHandle(const std::string& path, std::uint32_t access,
                                 std::uint32_t share, std::uint32_t disposition,
                                 std::uint32_t flags_and_attributes,
                                 HANDLE* out) {
  std::u16string wide;
  if (!WidenPath(path, &wide)) return haldo::ds::INVALID_ARGUMENT;
  const HANDLE handle = CreateFileW(wide.c_str(), access, share, nullptr,
                                    disposition, flags_and_attributes, nullptr);
  // `*out` is written only on success.
  if (handle == INVALID_HANDLE_VALUE) {
    return ConvertWin32ErrorToStatus(GetLastError());
  }
  *out = handle;
  return haldo::ds::SUCCESS;
}

haldo::ds::Status OpenStdioFile(const std::string& path,
                                const std::string& mode, std::FILE** out) {
  *out = nullptr;
  std::u16string wide;
  // The mode is checked for UTF-8 too, before it is parsed.
  if (!WidenPath(path, &wide) || !Widen(mode, &wide)) {
    return haldo::ds::INVALID_UNICODE_VALUE;
  }
  const std::optional<HandleFlags> flags = ModeToHandleFlags(mode);
  if (!flags) return haldo::ds::INVALID_ARGUMENT;
  HANDLE handle = nullptr;
  const haldo::ds::Status status =
      OpenFileHandle(path, flags->access, kShareAll, flags->disposition,
                     FILE_ATTRIBUTE_NORMAL, &handle);
  if (status != haldo::ds::SUCCESS) return status;
  // From here the descriptor owns the handle; until the descriptor exists, the handle must be
  // closed by hand.
  const int fd = _open_osfhandle(reinterpret_cast<std::intptr_t>(handle),
                                 flags->crt_flags);
  if (fd < 0) {
    // errno is saved before CloseHandle or _close can change it.
    const int error = errno;
    CloseHandle(handle);
    return ConvertErrnoToStatus(error);
  }
  // The stream takes over the descriptor and, with it, the handle, so fclose alone releases both.
  std::FILE* const stream = _fdopen(fd, mode.c_str());
  if (stream == nullptr) {
    const int error = errno;
    _close(fd);
    return ConvertErrnoToStatus(error);
  }
  *out = stream;
  return haldo::ds::SUCCESS;
}

void OpenFstream(const std::string& path, std::ios_base::openmode mode,
                 std::fstream* stream) {
  std::u16string wide;
  // The standard stream opens host paths: the layer maps the Windows one.
  const std::optional<std::string> host =
      WidenPath(path, &wide) ? pelko::win32::HostPathOf(wide.c_str())
                             : std::nullopt;
  if (!host) {
    stream->setstate(std::ios_base::failbit);
    return;
  }
  stream->open(*host, mode);
  if (stream->is_open()) {
    // Clears any state left from earlier use of the stream.
    stream->clear();
  } else {
    stream->setstate(std::ios_base::failbit);
  }
}

haldo::ds::Status ReadFileToBuffer(const std::string& path, Buffer* out) {
  std::FILE* stream = nullptr;
  const haldo::ds::Status status = OpenStdioFile(path, "rb", &stream);
  if (status != haldo::ds::SUCCESS) return status;
  // The buffer is filled locally and moved out only at the end, so `*out` never sees a partial
  // read.
  Buffer buffer;
  char piece[kReadPieceSize];
  // errno is cleared so that a value left by earlier calls is not reported for a read that failed
  // without setting one.
  errno = 0;
  for (;;) {
    const std::size_t count = std::fread(piece, 1, sizeof(piece), stream);
    // fread returns 0 both at end of file and on error; ferror below tells the two apart.
    if (count == 0) break;
    buffer.Append(piece, static_cast<std::int64_t>(count));
  }
  if (std::ferror(stream)) {
    // Never a truncated file passed off as whole.
    const int error = errno;
    std::fclose(stream);
    return error == 0 ? haldo::ds::FILE_IO_ERROR : ConvertErrnoToStatus(error);
  }
  std::fclose(stream);
  *out = std::move(buffer);
  return haldo::ds::SUCCESS;
}

}  // namespace pelko::filesystem
