#ifndef PELKO_CLIENT_BASE_FILE_OPEN_H_
#define PELKO_CLIENT_BASE_FILE_OPEN_H_

// Opening files by UTF-8 Windows path: as a handle, a stdio stream, a
// standard stream, or read whole into a Buffer.

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include "apps/haldo/dataservice/proto/status.pb.h"
#include "client/base/buffer.h"
#include "platform/win32/windef.h"

namespace pelko::filesystem {

// CreateFileW with these values; the caller owns and closes `*out`.
// INVALID_ARGUMENT for a path that is not UTF-8.
haldo::ds::Status OpenFileHandle(const std::string& path, std::uint32_t access,
                                 std::uint32_t share, std::uint32_t disposition,
                                 std::uint32_t flags_and_attributes,
                                 HANDLE* out);

// A stdio stream from an fopen-style mode of one to three characters: "r",
// "w" or "a", then "b" and "+" ("rb", "r+b", "wb+", "a+"); the file is
// shared for reading, writing and deletion. The caller closes `*out` with
// fclose. INVALID_UNICODE_VALUE for a path or mode that is not UTF-8,
// INVALID_ARGUMENT for another mode (an unknown character after the first
// is logged).
haldo::ds::Status OpenStdioFile(const std::string& path,
                                const std::string& mode, std::FILE** out);

// Opens `stream` on `path` with `mode`; a failure sets its fail bit.
void OpenFstream(const std::string& path, std::ios_base::openmode mode,
                 std::fstream* stream);

// The whole file into `*out`, which is left alone on failure. A read error
// is a failure (FILE_IO_ERROR when errno does not say more).
haldo::ds::Status ReadFileToBuffer(const std::string& path, Buffer* out);

}  // namespace pelko::filesystem

#endif  // PELKO_CLIENT_BASE_FILE_OPEN_H_
