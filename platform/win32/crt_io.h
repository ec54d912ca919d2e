#ifndef PELKO_PLATFORM_WIN32_CRT_IO_H_
#define PELKO_PLATFORM_WIN32_CRT_IO_H_

// The C run time's bridge from Win32 file handles to descriptors and stdio
// streams. A descriptor made from a handle owns it: closing the descriptor,
// or the stream opened on it, closes the handle and ends its share record.

#include <cstdint>
#include <cstdio>

constexpr int _O_RDONLY = 0x0000;
constexpr int _O_WRONLY = 0x0001;
constexpr int _O_RDWR = 0x0002;
constexpr int _O_APPEND = 0x0008;
constexpr int _O_TEXT = 0x4000;
constexpr int _O_BINARY = 0x8000;

// A descriptor for the file handle `osfhandle`, taking it over; writes go
// to the end with _O_APPEND. -1 with errno EBADF for a handle that is not
// an open file.
int _open_osfhandle(std::intptr_t osfhandle, int flags);

// A stdio stream on a descriptor of _open_osfhandle (or any other
// descriptor), with an fopen-style mode; null with errno on failure, and the
// descriptor then stays open.
std::FILE* _fdopen(int fd, const char* mode);

// Closes a descriptor, and the handle it took over.
int _close(int fd);

#endif  // PELKO_PLATFORM_WIN32_CRT_IO_H_
