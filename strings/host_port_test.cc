/*
 * Table-driven tests of the endpoint helpers: splitting and copying "host:port" texts, parsing
 * lists all or nothing, joining a host with a port, and reading IPv4 patterns and ranges. Only
 * rows that must be accepted have their values compared; the others are checked by return value
 * alone.
 */
#include "strings/host_port.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The rows show the default-port rule: "[::1]" takes 80 but fails with kNoDefaultPort or 65536,
// since a default outside 0..65535 demands a port in the text; ":80" gives an empty host, and
// "00080" still reads as 80.
TEST(SplitHostPortTest, Forms) {
  const struct {
    std::string_view text;
    std::int32_t default_port;
    bool ok;
    std::string_view host;
    std::uint16_t port;
  } cases[] = {
      {"gateway:8080", kNoDefaultPort, true, "gateway", 8080},
      {"[::1]:443", kNoDefaultPort, true, "::1", 443},
      {"[::1]", 80, true, "::1", 80},
      {"[::1]", kNoDefaultPort, false, "", 0},
      {"[::1]", 65536, false, "", 0},
      {"::1", 53, true, "::1", 53},
      {"::1", kNoDefaultPort, false, "", 0},
      {"gateway", 0, true, "gateway", 0},
      {"host:", kNoDefaultPort, false, "", 0},
      {":80", kNoDefaultPort, true, "", 80},
      {"[host]:80", kNoDefaultPort, false, "", 0},
      {"h:65536", kNoDefaultPort, false, "", 0},
      {"h:65535", kNoDefaultPort, true, "h", 65535},
      {"h:00080", kNoDefaultPort, true, "h", 80},
      {"h:8x", kNoDefaultPort, false, "", 0},
      {"h:+8", kNoDefaultPort, false, "", 0},
      {"[::1", 80, false, "", 0},
      {"[::1]443", 80, false, "", 0},
      {"[::1]:", 80, false, "", 0},
      {"h:99999999999999999999", kNoDefaultPort, false, "", 0},
  };
  for (const auto& c : cases) {
    std::string_view host;
    std::uint16_t port = 0;
    EXPECT_EQ(SplitHostPort(c.text, c.default_port, &host, &port), c.ok)
        << c.text;
    if (!c.ok) continue;
    EXPECT_EQ(host, c.host) << c.text;
    EXPECT_EQ(port, c.port) << c.text;

    // ParseHostPort must accept every row SplitHostPort accepts and copy the same host; the port
    // it writes is not checked again.
    std::string copied;
    EXPECT_TRUE(ParseHostPort(c.text, c.default_port, &copied, &port));
    EXPECT_EQ(copied, c.host);
  }
}

TEST(HostPortListTest, AllOrNothing) {
  std::vector<HostPortEntry> entries;
  EXPECT_EQ(ParseHostPortList("a:1, b:2", &entries), 2);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_STREQ(entries[0].host.get(), "a");
  EXPECT_EQ(entries[0].port, 1);
  EXPECT_STREQ(entries[1].host.get(), "b");
  EXPECT_EQ(entries[1].port, 2);

  // A bad element empties the list, earlier entries included.
  EXPECT_EQ(ParseHostPortList("a:1, b:2 c", &entries), 0);
  EXPECT_TRUE(entries.empty());

  // Tab, line feed and doubled commas all act as separators; the bracketed host is stored without
  // its brackets.
  EXPECT_EQ(ParseHostPortList("[::1]:5\t\n,,x:6", &entries), 2);
  EXPECT_STREQ(entries[0].host.get(), "::1");
  EXPECT_EQ(ParseHostPortList(nullptr, &entries), 0);
  EXPECT_EQ(ParseHostPortList("y:7", nullptr), 1);
  EXPECT_EQ(ParseHostPortList("", &entries), 0);
  // The null and empty lists returned 0 without clearing, so the two entries from the
  // tab-separated list remain.
  EXPECT_EQ(entries.size(), 2u);
  FreeHostPortList(&entries);
  EXPECT_TRUE(entries.empty());
  FreeHostPortList(nullptr);
}

TEST(JoinHostPortTest, BracketsIpv6Literals) {
  EXPECT_EQ(JoinHostPort("::1", 443), "[::1]:443");
  // An already bracketed host is not bracketed again, and the empty host below gets no brackets.
  EXPECT_EQ(JoinHostPort("[::1]", 443), "[::1]:443");
  EXPECT_EQ(JoinHostPort("gateway", 0), "gateway:0");
  EXPECT_EQ(JoinHostPort("", 80), ":80");
  EXPECT_EQ(JoinHostPort(std::string_view(), 80), "(null):80");
  EXPECT_EQ(BracketIpv6Host("fe80::1"), "[fe80::1]");
  EXPECT_EQ(BracketIpv6Host("host"), "host");
}

// 300 clamps to 255 (0xFF), one trailing dot is allowed but two are not, spaces around the text
// and a "+" sign pass while "-" fails, and the wildcard fills each "*".
TEST(Ipv4Test, Patterns) {
  const struct {
    std::string_view text;
    std::uint8_t wildcard;
    bool ok;
    std::uint32_t address;
  } cases[] = {
      {"1.2.3.4", 0, true, 0x01020304},
      {"300.1.2.3", 0, true, 0xFF010203},
      {"1.2.3.4.", 0, true, 0x01020304},
      {"1.*.3.*", 255, true, 0x01FF03FF},
      {" 1.+2.3.4 ", 0, true, 0x01020304},
      {"1.2.3.4.5", 0, false, 0},
      {"1.2.3", 0, false, 0},
      {"1.2.3.4..", 0, false, 0},
      {"1..3.4", 0, false, 0},
      {"1.-2.3.4", 0, false, 0},
      {"1.x.3.4", 0, false, 0},
      {"1.99999999999.3.4", 0, false, 0},
  };
  for (const auto& c : cases) {
    std::uint32_t address = 0;
    EXPECT_EQ(ParseIpv4Pattern(c.text, c.wildcard, &address), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(address, c.address) << c.text;
    }
  }
}

TEST(Ipv4Test, Ranges) {
  const struct {
    std::string_view text;
    bool ok;
    std::uint32_t low;
    std::uint32_t high;
  } cases[] = {
      {"10.0.0.0/8", true, 0x0A000000, 0x0AFFFFFF},
      {"10.1.2.3/16", true, 0x0A010000, 0x0A01FFFF},
      {"10.0.0.0/32", true, 0x0A000000, 0x0A000000},
      {"10.0.0.0/7", false, 0, 0},
      {"10.0.0.0/33", false, 0, 0},
      {"10.0.0.0/-8", false, 0, 0},
      {"10.0.0.0/x", false, 0, 0},
      {"10.1.*.*", true, 0x0A010000, 0x0A01FFFF},
      {"10.0.0.0-10.0.0.9", true, 0x0A000000, 0x0A000009},
      {"10.0.0.1-10.0.0.0", false, 0, 0},
      {"10.*.0.0-10.*.0.0", true, 0x0A000000, 0x0AFF0000},
      {"10.0.0.0-", false, 0, 0},
      {"garbage", false, 0, 0},
  };
  for (const auto& c : cases) {
    std::uint32_t low = 0;
    std::uint32_t high = 0;
    EXPECT_EQ(ParseIpv4Range(c.text, &low, &high), c.ok) << c.text;
    if (!c.ok) continue;
    EXPECT_EQ(low, c.low) << c.text;
    EXPECT_EQ(high, c.high) << c.text;
  }
}

}  // namespace
