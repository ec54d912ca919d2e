#ifndef PELKO_BASE_HOSTNAME_H_
#define PELKO_BASE_HOSTNAME_H_

// The machine's host name, asked once and kept for the life of the process.
// Production hosts report their short name: the production domain is cut
// off.

#include <string>
#include <string_view>

namespace base {

// The domain under which production hosts are named, dot included.
inline constexpr std::string_view kProductionDomain = ".prod.pelko.corp";

const std::string& Hostname();
std::string_view HostnameView();
const char* HostnameCString();

// Cuts `host` at its first "." when the text from there on is exactly
// kProductionDomain.
void StripProductionDomain(std::string* host);

namespace internal {

// The socket layer's host-name query and error code, for tests.
using GetHostnameFunction = int (*)(char* name, int length);
using LastErrorFunction = int (*)();

// Asks `get_hostname` with a 256-byte buffer, doubling it while the answer
// is "name too long"; any other error, or a buffer beyond 1 MiB, ends the
// process. The result is cut at its NUL and stripped of the production
// domain.
std::string QueryHostname(GetHostnameFunction get_hostname,
                          LastErrorFunction last_error);

}  // namespace internal
}  // namespace base

#endif  // PELKO_BASE_HOSTNAME_H_
