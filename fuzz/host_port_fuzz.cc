// Endpoint texts of arbitrary bytes: an accepted host and port join back to
// a text that splits to the same host and port, and accepted IPv4 ranges
// are ordered.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "strings/host_port.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::int32_t default_port = data[0] < 128 ? data[0] : kNoDefaultPort;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1,
                              size - 1);

  std::string_view host;
  std::uint16_t port = 0;
  if (SplitHostPort(text, default_port, &host, &port)) {
    PELKO_FUZZ_CHECK(host.data() >= text.data() &&
                     host.data() + host.size() <= text.data() + text.size());
    // A host that starts with "[" or holds "]" cannot be bracketed again.
    if (host.find(']') == std::string_view::npos &&
        (host.empty() || host.front() != '[')) {
      const std::string joined = JoinHostPort(host, port);
      std::string_view again_host;
      std::uint16_t again_port = 0;
      PELKO_FUZZ_CHECK(
          SplitHostPort(joined, kNoDefaultPort, &again_host, &again_port));
      PELKO_FUZZ_CHECK(again_host == host && again_port == port);
    }
  }

  const std::string list(text.substr(0, text.find('\0')));
  std::vector<HostPortEntry> entries;
  const int count = ParseHostPortList(list.c_str(), &entries);
  PELKO_FUZZ_CHECK(count >= 0 &&
                   static_cast<std::size_t>(count) == entries.size());

  std::uint32_t low = 0;
  std::uint32_t high = 0;
  if (ParseIpv4Range(text, &low, &high)) PELKO_FUZZ_CHECK(low <= high);
  std::uint32_t address;
  ParseIpv4Pattern(text, 255, &address);
  return 0;
}
