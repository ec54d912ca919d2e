/*
 * Tests the cached host name against the system's own answer, and the exact-match domain
 * stripping. It also tests the retry loop through a scripted gethostname, which records every
 * buffer length it is given and fails until the buffer is big enough.
 */
#include "base/hostname.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/win32/winsock2.h"

namespace base {
namespace {

TEST(HostnameTest, IsTheMachinesNameWithoutStartingTheSocketLayerFirst) {
  char expected[256] = {};
  // One byte is held back so the name stays NUL-terminated even if it fills the given length.
  ASSERT_EQ(::gethostname(expected, sizeof(expected) - 1), 0);
  std::string stripped = expected;
  StripProductionDomain(&stripped);
  EXPECT_EQ(Hostname(), stripped);
  // Equal addresses show the string is cached, not queried again.
  EXPECT_EQ(&Hostname(), &Hostname());
  EXPECT_EQ(HostnameView(), Hostname());
  EXPECT_EQ(HostnameCString(), Hostname().c_str());
  // The query started the layer for itself only.
  EXPECT_EQ(WSACleanup(), SOCKET_ERROR);
}

TEST(HostnameTest, StripsExactlyTheProductionDomain) {
  const std::string domain(kProductionDomain);
  ASSERT_EQ(domain.size(), 16u);
  // The host is kept whole when text follows the domain, when the domain differs, when the domain
  // follows a later dot, or when there is no dot; the bare domain strips to empty.
  const struct {
    std::string host;
    std::string stripped;
  } kCases[] = {
      {"short" + domain, "short"},
      {"short" + domain + "x", "short" + domain + "x"},
      {"short" + domain + ".", "short" + domain + "."},
      {"short.other.example", "short.other.example"},
      {"a.b" + domain, "a.b" + domain},
      {"nodots", "nodots"},
      {domain, ""},
      {"", ""},
  };
  for (const auto& c : kCases) {
    std::string host = c.host;
    StripProductionDomain(&host);
    EXPECT_EQ(host, c.stripped) << c.host;
  }
}

// A scripted socket layer: answers "name too long" for buffers below
// `needed` bytes, then the name.
std::vector<int> buffer_sizes;
// Buffers shorter than this many bytes get a failure.
std::size_t needed = 0;
int scripted_error = 0;
const char* scripted_name = "";

// Records each length before answering, so tests can check the growth sequence.
int ScriptedGetHostname(char* name, int length) {
  buffer_sizes.push_back(length);
  if (static_cast<std::size_t>(length) < needed) return SOCKET_ERROR;
  // The scripted name must fit any buffer that gets this far.
  std::strcpy(name, scripted_name);
  return 0;
}

int ScriptedLastError() { return scripted_error; }

// Resets the record and the script; each test calls it before querying.
void Script(std::size_t needed_size, int error, const char* name) {
  buffer_sizes.clear();
  needed = needed_size;
  scripted_error = error;
  scripted_name = name;
}

TEST(HostnameTest, RetriesWithDoubledBuffersWhileTheNameIsTooLong) {
  // With 600 needed, 256 and 512 fail as too long and 1024 succeeds; the domain is then stripped.
  Script(600, WSAENAMETOOLONG, "big.prod.pelko.corp");
  EXPECT_EQ(internal::QueryHostname(&ScriptedGetHostname, &ScriptedLastError),
            "big");
  EXPECT_THAT(buffer_sizes, ::testing::ElementsAre(256, 512, 1024));
}

TEST(HostnameDeathTest, OtherErrorsAndHugeNamesEndTheProcess) {
  // Any error other than name-too-long is fatal at the first failure, before any growth.
  Script(1000, WSANOTINITIALISED, "x");
  EXPECT_DEATH(
      internal::QueryHostname(&ScriptedGetHostname, &ScriptedLastError),
      "hostname:[0-9]+\\] RAW: gethostname\\(\\) failed with error 10093\n");
  // No buffer reaches 2^30 bytes, so the size doubles until the size limit ends the process.
  Script(std::size_t{1} << 30, WSAENAMETOOLONG, "x");
  EXPECT_DEATH(
      internal::QueryHostname(&ScriptedGetHostname, &ScriptedLastError),
      "RAW: gethostname\\(\\) failed with error 10063 and the buffer was "
      "already quite big\n");
}

}  // namespace
}  // namespace base
