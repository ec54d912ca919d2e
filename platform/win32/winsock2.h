#ifndef PELKO_PLATFORM_WIN32_WINSOCK2_H_
#define PELKO_PLATFORM_WIN32_WINSOCK2_H_

// The socket layer's start-up, clean-up and host name.
//
// As on Windows, the layer must be started (WSAStartup) before a query, and
// each start is matched by a clean-up. The error code of a failed call is the
// thread's last error (WSAGetLastError is GetLastError).

#include "platform/win32/windef.h"

constexpr int SOCKET_ERROR = -1;
constexpr int WSAEFAULT = 10014;
constexpr int WSAENAMETOOLONG = 10063;
constexpr int WSAVERNOTSUPPORTED = 10092;
constexpr int WSANOTINITIALISED = 10093;

constexpr WORD MAKEWORD(BYTE low, BYTE high) {
  return static_cast<WORD>(low | (high << 8));
}

constexpr int WSADESCRIPTION_LEN = 256;
constexpr int WSASYS_STATUS_LEN = 128;

// What WSAStartup reports, in the 64-bit Windows layout.
struct WSADATA {
  WORD wVersion;
  WORD wHighVersion;
  unsigned short iMaxSockets;
  unsigned short iMaxUdpDg;
  char* lpVendorInfo;
  char szDescription[WSADESCRIPTION_LEN + 1];
  char szSystemStatus[WSASYS_STATUS_LEN + 1];
};
using LPWSADATA = WSADATA*;

// Starts the socket layer for the caller: 0, with version 2.2 reported in
// `*lpWSAData`; WSAVERNOTSUPPORTED for a version below 1.0 (the layer is
// then not started), WSAEFAULT for a null `lpWSAData`. The error is the
// result; the last error is not set.
int WSAStartup(WORD wVersionRequired, LPWSADATA lpWSAData);

// Ends one start: 0, or SOCKET_ERROR with WSANOTINITIALISED when the layer
// is not started.
int WSACleanup();

// The calling thread's error code of the last failed socket call.
int WSAGetLastError();

// Writes the machine's host name, NUL-terminated, into `name` (`namelen`
// bytes): 0, or SOCKET_ERROR with WSANOTINITIALISED before WSAStartup and
// WSAEFAULT for a null name or a buffer too small for the name and its NUL.
//
// Windows' form takes an int length; it overloads, not replaces, the POSIX
// function of <unistd.h>, which takes a size_t.
int gethostname(char* name, int namelen);

#endif  // PELKO_PLATFORM_WIN32_WINSOCK2_H_
