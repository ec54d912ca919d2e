/*
 * Finds the machine's host name once and keeps it for the process. The query calls the socket
 * layer's gethostname with a growing buffer and brings the layer up and down around that call. It
 * then cuts the name at its NUL and strips the production domain. All three accessors read the one
 * cached string.
 */
#include "base/hostname.h"

#include <cstring>

#include "base/logging.h"
#include "platform/win32/winsock2.h"

namespace base {
namespace {

constexpr char kFile[] = "hostname";
constexpr std::size_t kFirstBufferSize = 256;
constexpr std::size_t kLargestRetriedBuffer = 1 << 20;

// The query of the module: the socket layer is started around it, since
// the start-up sequence that would start it never runs here.
std::string QuerySystemHostname() {
  WSADATA data;
  const int started = WSAStartup(MAKEWORD(2, 2), &data);
  std::string host = internal::QueryHostname(&gethostname, &WSAGetLastError);
  // Cleanup runs only when the start succeeded, so the layer is left as it was found.
  if (started == 0) WSACleanup();
  return host;
}

}  // namespace

const std::string& Hostname() {
  // Allocated and never deleted, so the string outlives static destruction; as a function-local
  // static it is built once even if first callers race.
  static const std::string* const host = new std::string(QuerySystemHostname());
  return *host;
}

std::string_view HostnameView() { return Hostname(); }

const char* HostnameCString() { return Hostname().c_str(); }

void StripProductionDomain(std::string* host) {
  // Only the first dot counts: "a.b" followed by the domain is kept whole, because the text from
  // its first dot starts with ".b".
  const std::size_t dot = host->find('.');
  if (dot != std::string::npos &&
      std::string_view(*host).substr(dot) == kProductionDomain) {
    host->resize(dot);
  }
}

namespace internal {

std::string QueryHostname(GetHostnameFunction get_hostname,
                          LastErrorFunction last_error) {
  std::string buffer(kFirstBufferSize, '\0');
  while (get_hostname(buffer.data(), static_cast<int>(buffer.size())) != 0) {
    const int error = last_error();
    if (error != WSAENAMETOOLONG) {
      BASE_RAW_LOG(kFile, FATAL, "gethostname() failed with error %d", error);
    }
    // This is checked before doubling, so a failure at 1 MiB still doubles once more and the last
    // size tried is 2 MiB.
    if (buffer.size() > kLargestRetriedBuffer) {
      BASE_RAW_LOG(kFile, FATAL,
                   "gethostname() failed with error %d and the buffer was "
                   "already quite big",
                   error);
    }
    buffer.resize(buffer.size() * 2, '\0');
  }
  // The buffer was zero-filled, so strlen stops at the end of the name and the padding is dropped.
  buffer.resize(std::strlen(buffer.c_str()));
  StripProductionDomain(&buffer);
  return buffer;
}

}  // namespace internal
}  // namespace base
