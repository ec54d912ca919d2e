/*
 * Emulates the socket layer's start-up counting and host-name query over POSIX. One atomic count
 * of unmatched starts is shared by all threads: WSAStartup raises it, WSACleanup lowers it but
 * never below zero, and gethostname answers only while the count is above zero.
 */
#include "platform/win32/winsock2.h"

#include <unistd.h>

#include <atomic>
#include <cstring>

#include "platform/win32/errhandlingapi.h"

namespace {

// Starts not yet matched by a clean-up.
std::atomic<int> started{0};

int Fail(int error) {
  SetLastError(static_cast<DWORD>(error));
  return SOCKET_ERROR;
}

}  // namespace

int WSAStartup(WORD wVersionRequired, LPWSADATA lpWSAData) {
  if (lpWSAData == nullptr) return WSAEFAULT;
  const BYTE major = static_cast<BYTE>(wVersionRequired & 0xFF);
  if (major < 1) return WSAVERNOTSUPPORTED;
  std::memset(lpWSAData, 0, sizeof(*lpWSAData));
  lpWSAData->wVersion = MAKEWORD(2, 2);
  lpWSAData->wHighVersion = MAKEWORD(2, 2);
  std::strcpy(lpWSAData->szDescription, "WinSock 2.0");
  std::strcpy(lpWSAData->szSystemStatus, "Running");
  started.fetch_add(1);
  return 0;
}

int WSACleanup() {
  int count = started.load();
  // compare_exchange_weak reloads `count` when another thread has changed it, so zero is checked
  // again on every try and concurrent clean-ups cannot take the count below zero.
  do {
    if (count == 0) return Fail(WSANOTINITIALISED);
  } while (!started.compare_exchange_weak(count, count - 1));
  return 0;
}

int WSAGetLastError() { return static_cast<int>(GetLastError()); }

int gethostname(char* name, int namelen) {
  if (started.load() == 0) return Fail(WSANOTINITIALISED);
  if (name == nullptr || namelen <= 0) return Fail(WSAEFAULT);
  char host[256] = {};
  // The buffer is zeroed and passed one byte shorter, so the name stays NUL-terminated even when
  // truncated.
  if (::gethostname(host, sizeof(host) - 1) != 0) return Fail(WSAEFAULT);
  const std::size_t length = std::strlen(host);
  // Example: a name of 3 characters needs a namelen of 4; a namelen of 3 fails with WSAEFAULT.
  if (length + 1 > static_cast<std::size_t>(namelen)) return Fail(WSAEFAULT);
  std::memcpy(name, host, length + 1);
  return 0;
}
