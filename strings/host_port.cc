/*
 * Parses and formats host and port text, bracketed IPv6 literals included, plus IPv4 patterns and
 * ranges. SplitHostPort splits on views, and ParseHostPort copies the host out. ParseHostPortList
 * applies ParseHostPort to each token of a list and collects strdup'd hosts. Ports go through
 * ParsePort or a checked default, and IPv4 octets and prefix lengths through ParseClampedByte.
 */
#include "strings/host_port.h"

#include <cstring>
#include <utility>

#include "absl/strings/numbers.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_split.h"
#include "strings/absl_view.h"
#include "strings/util.h"

namespace {

constexpr std::uint32_t kMaxPort = 65535;

bool IsValidPort(std::int32_t port) {
  return port >= 0 && static_cast<std::uint32_t>(port) <= kMaxPort;
}

// A default outside 0 to 65535 makes text without a port fail, and port is left untouched.
bool UseDefaultPort(std::int32_t default_port, std::uint16_t* port) {
  if (!IsValidPort(default_port)) return false;
  *port = static_cast<std::uint16_t>(default_port);
  return true;
}

// Decimal digits only, at most 65535.
bool ParsePort(std::string_view text, std::uint16_t* port) {
  if (text.empty()) return false;
  std::uint32_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    // value is at most 65535 before each step, so the multiply cannot overflow. Leading zeros are
    // accepted: "0080" gives 80, while "65536" fails on its last digit.
    value = value * 10 + static_cast<std::uint32_t>(c - '0');
    if (value > kMaxPort) return false;
  }
  *port = static_cast<std::uint16_t>(value);
  return true;
}

bool IsIpv6Literal(std::string_view host) {
  // A colon marks an IPv6 literal unless the host is already bracketed.
  return !host.empty() && host.front() != '[' &&
         host.find(':') != std::string_view::npos;
}

// abseil's decimal conversion (surrounding whitespace and a sign allowed);
// negative values fail and values above 255 count as 255.
bool ParseClampedByte(std::string_view text, std::uint32_t* value) {
  std::int32_t number;
  if (!absl::SimpleAtoi(ToAbslView(text), &number) || number < 0) return false;
  *value = number > 255 ? 255 : static_cast<std::uint32_t>(number);
  return true;
}

}  // namespace

bool SplitHostPort(std::string_view text, std::int32_t default_port,
                   std::string_view* host, std::uint16_t* port) {
  if (!text.empty() && text.front() == '[') {
    const std::size_t close = text.find(']');
    if (close == std::string_view::npos) return false;
    // The bracketed text must contain a colon, so "[host]" fails. *host is set before the port is
    // checked, so it may hold that text even when false is returned.
    const std::string_view bracketed = text.substr(1, close - 1);
    if (bracketed.find(':') == std::string_view::npos) return false;
    *host = bracketed;
    const std::string_view rest = text.substr(close + 1);
    if (rest.empty()) return UseDefaultPort(default_port, port);
    // Only nothing, or ':' and a port, may follow ']'. "[::1]:80" gives ::1 and 80, while "[::1]x"
    // and "[::1]:" fail.
    return rest.front() == ':' && ParsePort(rest.substr(1), port);
  }
  const std::size_t colon = text.find(':');
  // No colon, or more than one as in a bare "::1", makes the whole text the host with the default
  // port.
  if (colon == std::string_view::npos ||
      text.find(':', colon + 1) != std::string_view::npos) {
    *host = text;
    return UseDefaultPort(default_port, port);
  }
  *host = text.substr(0, colon);
  // Exactly one colon splits host from port. The host may be empty, as in ":80", but the port may
  // not.
  return ParsePort(text.substr(colon + 1), port);
}

bool ParseHostPort(std::string_view text, std::int32_t default_port,
                   std::string* host, std::uint16_t* port) {
  std::string_view host_view;
  if (!SplitHostPort(text, default_port, &host_view, port)) return false;
  host->assign(host_view.data(), host_view.size());
  return true;
}

int ParseHostPortList(const char* list, std::vector<HostPortEntry>* entries) {
  if (list == nullptr) return 0;
  // Tokens are separated in a private copy, so list itself is never changed.
  const std::unique_ptr<char[]> copy = CopyToNewArray(list);
  int count = 0;
  char* cursor = copy.get();
  std::string host;
  while (cursor != nullptr) {
    const char* piece = SeparateToken(&cursor, " \t\n,");
    // Empty tokens from adjacent separators are skipped and not counted.
    if (*piece == '\0') continue;
    std::uint16_t port;
    if (!ParseHostPort(piece, kNoDefaultPort, &host, &port)) {
      // One bad token clears the whole of *entries, earlier contents included, and 0 is returned.
      FreeHostPortList(entries);
      return 0;
    }
    ++count;
    // With no entries vector, only the count is computed.
    if (entries != nullptr) {
      entries->push_back(HostPortEntry{
          std::unique_ptr<char, HostPortEntry::FreeHost>(strdup(host.c_str())),
          port});
    }
  }
  return count;
}

void FreeHostPortList(std::vector<HostPortEntry>* entries) {
  if (entries != nullptr) entries->clear();
}

std::string BracketIpv6Host(std::string_view host) {
  // A view with null data, such as a default-constructed one, prints as "(null)".
  if (host.data() == nullptr) return "(null)";
  if (IsIpv6Literal(host)) return absl::StrCat("[", ToAbslView(host), "]");
  return std::string(host);
}

std::string JoinHostPort(std::string_view host, std::uint16_t port) {
  // "::1" and 80 give "[::1]:80".
  return absl::StrCat(BracketIpv6Host(host), ":", port);
}

bool ParseIpv4Pattern(std::string_view text, std::uint8_t wildcard,
                      std::uint32_t* address) {
  const std::vector<absl::string_view> components =
      absl::StrSplit(ToAbslView(text), '.');
  // One more "." may end the text.
  const bool shape_ok = components.size() == 4 ||
                        (components.size() == 5 && components[4].empty());
  // A fifth, empty component allows one trailing dot, as in "10.1.2.3.". An empty component
  // anywhere else fails in the byte parse.
  if (!shape_ok) return false;
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    std::uint32_t component = wildcard;
    if (components[i] != "*" &&
        !ParseClampedByte(FromAbslView(components[i]), &component)) {
      return false;
    }
    // Components fill the address from its most significant byte: "10.*.2.3" with wildcard 255
    // gives 0x0AFF0203.
    value = value << 8 | component;
  }
  *address = value;
  return true;
}

bool ParseIpv4Range(std::string_view text, std::uint32_t* low,
                    std::uint32_t* high) {
  // In the dashed form, missing parts of the low end count as 0 and of the high end as 255. The
  // low end must not exceed the high end.
  if (const std::size_t dash = text.find('-'); dash != std::string_view::npos) {
    return ParseIpv4Pattern(text.substr(0, dash), 0, low) &&
           ParseIpv4Pattern(text.substr(dash + 1), 255, high) && *low <= *high;
  }
  if (const std::size_t slash = text.find('/');
      slash != std::string_view::npos) {
    std::uint32_t address;
    std::uint32_t bits;
    // Prefix lengths of 8 to 32 are accepted. A clamped value such as 300 becomes 255 and then
    // fails.
    if (!ParseIpv4Pattern(text.substr(0, slash), 0, &address) ||
        !ParseClampedByte(text.substr(slash + 1), &bits) || bits < 8 ||
        bits > 32) {
      return false;
    }
    const std::uint32_t mask =
        bits == 32 ? ~std::uint32_t{0} : ~(~std::uint32_t{0} >> bits);
    *low = address & mask;
    *high = address | ~mask;
    return true;
  }
  return ParseIpv4Pattern(text, 0, low) && ParseIpv4Pattern(text, 255, high);
}
