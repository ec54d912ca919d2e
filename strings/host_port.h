#ifndef PELKO_STRINGS_HOST_PORT_H_
#define PELKO_STRINGS_HOST_PORT_H_

// Endpoint texts: "host:port" with bracketed IPv6 literals ("[::1]:443"),
// lists of them, and IPv4 ranges ("10.1.*.*", "10.0.0.1-10.0.0.9",
// "10.0.0.0/8"). Nothing here touches the network.

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// A default port outside 0..65535 (such as -1) means that the text must
// carry its port.
inline constexpr std::int32_t kNoDefaultPort = -1;

// Splits "host:port", "[v6]:port", "[v6]", a bare "host" or a bare IPv6
// literal (several colons) into `*host`, pointing into `text`, and `*port`.
// The port is 0 to 65535 in decimal digits only ("00080" is 80); without
// one, `default_port` is used. False for "host:", "[host]:80" (brackets
// only around IPv6 literals), "h:65536" and a missing port without a
// default.
bool SplitHostPort(std::string_view text, std::int32_t default_port,
                   std::string_view* host, std::uint16_t* port);
// The same with the host copied.
bool ParseHostPort(std::string_view text, std::int32_t default_port,
                   std::string* host, std::uint16_t* port);

// One endpoint of a parsed list; the host is a NUL-terminated copy from the
// C allocator.
struct HostPortEntry {
  struct FreeHost {
    void operator()(char* host) const { std::free(host); }
  };

  std::unique_ptr<char, FreeHost> host;
  std::uint16_t port = 0;
};

// Parses the endpoints of `list`, separated by spaces, tabs, line feeds and
// commas, each with its port, appending them to `*entries` when given.
// Returns how many; 0 for a null list and on any bad endpoint, which also
// empties `*entries` (earlier entries included).
int ParseHostPortList(const char* list, std::vector<HostPortEntry>* entries);
// Frees every host copy and empties the list; null is allowed.
void FreeHostPortList(std::vector<HostPortEntry>* entries);

// An IPv6 literal (not empty, not bracketed, holding a ":") in brackets;
// any other host as it is. A view without data gives "(null)".
std::string BracketIpv6Host(std::string_view host);
// The host (bracketed as above), ":" and the port: "[::1]:443".
std::string JoinHostPort(std::string_view host, std::uint16_t port);

// Reads four "."-separated components (one more "." may end the text), each
// a decimal number (above 255 counting as 255) or "*" for `wildcard`,
// into `*address`, the first component in the top byte.
bool ParseIpv4Pattern(std::string_view text, std::uint8_t wildcard,
                      std::uint32_t* address);
// Reads "low-high" (patterns, "*" being 0 in low and 255 in high; low must
// not be above high), "address/bits" (bits 8 to 32), or a lone pattern
// ("10.1.*.*" is 10.1.0.0 to 10.1.255.255).
bool ParseIpv4Range(std::string_view text, std::uint32_t* low,
                    std::uint32_t* high);

#endif  // PELKO_STRINGS_HOST_PORT_H_
