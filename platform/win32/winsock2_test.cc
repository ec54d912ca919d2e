/*
 * Checks the start-up count: host-name queries and clean-ups fail before a start and after the
 * last matching clean-up, starts and clean-ups pair one to one, and bad arguments are refused with
 * the expected codes. The host name is checked against the POSIX gethostname.
 */
#include "platform/win32/winsock2.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>

#include "platform/win32/errhandlingapi.h"

namespace {

TEST(WinsockTest, HostNameNeedsAStartedLayer) {
  char name[256];
  ASSERT_EQ(gethostname(name, 256), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);
  // A clean-up with nothing started fails and leaves the count at zero, so the start below is the
  // only one in force.
  EXPECT_EQ(WSACleanup(), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);

  WSADATA data;
  ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
  EXPECT_EQ(data.wVersion, MAKEWORD(2, 2));
  ASSERT_EQ(gethostname(name, 256), 0);
  char expected[256] = {};
  ASSERT_EQ(::gethostname(expected, sizeof(expected) - 1), 0);
  EXPECT_STREQ(name, expected);
  EXPECT_EQ(WSACleanup(), 0);
  EXPECT_EQ(gethostname(name, 256), SOCKET_ERROR);
}

TEST(WinsockTest, StartsAndCleanUpsPair) {
  WSADATA data;
  ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
  ASSERT_EQ(WSAStartup(MAKEWORD(1, 1), &data), 0);
  EXPECT_EQ(WSACleanup(), 0);
  char name[256];
  EXPECT_EQ(gethostname(name, 256), 0);
  EXPECT_EQ(WSACleanup(), 0);
  EXPECT_EQ(WSACleanup(), SOCKET_ERROR);
}

TEST(WinsockTest, RefusesBadArguments) {
  EXPECT_EQ(WSAStartup(MAKEWORD(2, 2), nullptr), WSAEFAULT);
  WSADATA data;
  // MAKEWORD(0, 9) puts major version 0 in the low byte, so the start is refused and the clean-up
  // after it has nothing to match.
  EXPECT_EQ(WSAStartup(MAKEWORD(0, 9), &data), WSAVERNOTSUPPORTED);
  EXPECT_EQ(WSACleanup(), SOCKET_ERROR);
  ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
  char name[256] = {};
  ASSERT_EQ(::gethostname(name, sizeof(name) - 1), 0);
  const int length = static_cast<int>(std::strlen(name));
  // A buffer of exactly the name's length has no room for the NUL; one byte more succeeds.
  EXPECT_EQ(gethostname(name, length), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEFAULT);
  EXPECT_EQ(gethostname(nullptr, 256), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEFAULT);
  EXPECT_EQ(gethostname(name, length + 1), 0);
  EXPECT_EQ(WSACleanup(), 0);
}

}  // namespace
