// The volume enumeration of fileapi.h.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <vector>

#include "platform/win32/errhandlingapi.h"
#include "platform/win32/fileapi.h"
#include "platform/win32/testing/scoped_volume_fixture.h"
#include "platform/win32/volume_names.h"
#include "platform/win32/winerror.h"

namespace pelko::win32 {
namespace {

using ::testing::ElementsAre;

// Room for names of up to 260 characters plus their NUL, enough for both names used here.
constexpr DWORD kBufferLength = 261;
constexpr char kNameA[] =
    R"(\\?\Volume{aaaaaaaa-0000-0000-0000-000000000001}\)";
constexpr char kNameB[] =
    R"(\\?\Volume{bbbbbbbb-0000-0000-0000-000000000002}\)";
const std::u16string kWideA =
    u"\\\\?\\Volume{aaaaaaaa-0000-0000-0000-000000000001}\\";
const std::u16string kWideB =
    u"\\\\?\\Volume{bbbbbbbb-0000-0000-0000-000000000002}\\";

// A fixture with volumes A and B, enumerated as `enumeration`.
Json::Value Fixture(std::vector<const char*> enumeration) {
  Json::Value fixture;
  fixture["volumes"][0]["guid_path"] = kNameA;
  fixture["volumes"][1]["guid_path"] = kNameB;
  // Set explicitly to an array, so an empty list still writes an empty "enumeration" array.
  fixture["enumeration"] = Json::Value(Json::arrayValue);
  for (const char* name : enumeration) fixture["enumeration"].append(name);
  return fixture;
}

// Every name of a whole enumeration; `end_error` receives the code that
// ended it.
std::vector<std::u16string> Enumerate(DWORD& end_error) {
  std::vector<std::u16string> names;
  WCHAR buffer[kBufferLength];
  const HANDLE search = FindFirstVolumeW(buffer, kBufferLength);
  if (search == INVALID_HANDLE_VALUE) {
    end_error = GetLastError();
    return names;
  }
  // do-while because FindFirstVolumeW has already filled the buffer with the first name.
  do {
    names.emplace_back(buffer);
  } while (FindNextVolumeW(search, buffer, kBufferLength));
  // Read before FindVolumeClose, so the end code comes from the call that ended the loop.
  end_error = GetLastError();
  EXPECT_TRUE(FindVolumeClose(search));
  return names;
}

TEST(FindVolumeTest, GivesTheNamesInOrderWithRepeats) {
  // The enumeration lists B twice and A twice, and all four come back in that order.
  ScopedVolumeFixture fixture(Fixture({kNameA, kNameB, kNameB, kNameA}));
  DWORD end_error = 0;
  EXPECT_THAT(Enumerate(end_error),
              ElementsAre(kWideA, kWideB, kWideB, kWideA));
  EXPECT_EQ(end_error, ERROR_NO_MORE_FILES);
}

TEST(FindVolumeTest, KeepsEndingOnceItHasEnded) {
  ScopedVolumeFixture fixture(Fixture({kNameA}));
  WCHAR buffer[kBufferLength];
  const HANDLE search = FindFirstVolumeW(buffer, kBufferLength);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  for (int call = 0; call < 2; ++call) {
    // Clearing the code first means a code left over from the previous call cannot satisfy the
    // check.
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(FindNextVolumeW(search, buffer, kBufferLength));
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
  }
  EXPECT_TRUE(FindVolumeClose(search));
}

TEST(FindVolumeTest, AnEnumerationKeepsTheNamesItStartedWith) {
  ScopedVolumeFixture fixture(Fixture({kNameA, kNameB}));
  WCHAR buffer[kBufferLength];
  const HANDLE search = FindFirstVolumeW(buffer, kBufferLength);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  // The fixture loses every volume after the search opened; the open search still gives B, since
  // its names were taken when it started.
  fixture.Rewrite(R"({"volumes": []})");
  ASSERT_TRUE(FindNextVolumeW(search, buffer, kBufferLength));
  EXPECT_EQ(std::u16string(buffer), kWideB);
  EXPECT_TRUE(FindVolumeClose(search));
}

TEST(FindVolumeTest, RefusesBuffersTooSmallForTheNameAndItsNul) {
  ScopedVolumeFixture fixture(Fixture({kNameA, kNameB}));
  // Name plus NUL; kWideB has the same length, so `exact` also fits the second name.
  const DWORD exact = static_cast<DWORD>(kWideA.size()) + 1;
  WCHAR buffer[kBufferLength];
  EXPECT_EQ(FindFirstVolumeW(buffer, exact - 1), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_FILENAME_EXCED_RANGE);

  const HANDLE search = FindFirstVolumeW(buffer, exact);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  EXPECT_EQ(std::u16string(buffer), kWideA);
  // One character short fails and does not move the search forward.
  EXPECT_FALSE(FindNextVolumeW(search, buffer, exact - 1));
  EXPECT_EQ(GetLastError(), ERROR_FILENAME_EXCED_RANGE);
  // The name that did not fit comes again.
  ASSERT_TRUE(FindNextVolumeW(search, buffer, exact));
  EXPECT_EQ(std::u16string(buffer), kWideB);
  EXPECT_TRUE(FindVolumeClose(search));
}

TEST(FindVolumeTest, RefusesNullBuffers) {
  ScopedVolumeFixture fixture(Fixture({kNameA, kNameB}));
  EXPECT_EQ(FindFirstVolumeW(nullptr, kBufferLength), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  WCHAR buffer[kBufferLength];
  const HANDLE search = FindFirstVolumeW(buffer, kBufferLength);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(FindNextVolumeW(search, nullptr, kBufferLength));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_TRUE(FindVolumeClose(search));
}

TEST(FindVolumeTest, RefusesHandlesThatAreNotOpenEnumerations) {
  ScopedVolumeFixture fixture(Fixture({kNameA}));
  WCHAR buffer[kBufferLength];
  const HANDLE closed = FindFirstVolumeW(buffer, kBufferLength);
  ASSERT_NE(closed, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(FindVolumeClose(closed));
  int not_a_search = 0;
  // A null handle, INVALID_HANDLE_VALUE, the address of a search already closed and the address of
  // an unrelated int; none of them is an open search.
  for (HANDLE handle :
       {HANDLE{nullptr}, INVALID_HANDLE_VALUE, closed, HANDLE{&not_a_search}}) {
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(FindNextVolumeW(handle, buffer, kBufferLength));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(FindVolumeClose(handle));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  }
}

TEST(FindVolumeTest, EndsAsTheFixtureScriptsIt) {
  // Without an "enumeration" key the volumes' guid_path values are listed in order, and an
  // "enumeration" key replaces them. A scripted FindFirstVolumeW code fails the first call with no
  // names, a scripted FindNextVolumeW code ends the search after every name, and malformed text
  // fails the first call with ERROR_INVALID_DATA.
  const struct {
    const char* fixture;
    std::vector<std::u16string> names;
    DWORD end_error;
  } cases[] = {
      {R"({"volumes": []})", {}, ERROR_NO_MORE_FILES},
      {R"({"volumes": [{"guid_path": "a"}],
           "failures": {"FindFirstVolumeW": 21}})",
       {},
       ERROR_NOT_READY},
      {R"({"volumes": [{"guid_path": "a"}, {"guid_path": "b"}],
           "failures": {"FindNextVolumeW": 5}})",
       {u"a", u"b"},
       ERROR_ACCESS_DENIED},
      {R"({"volumes": [{"guid_path": "a"}], "enumeration": ["x"]})",
       {u"x"},
       ERROR_NO_MORE_FILES},
      {"{", {}, ERROR_INVALID_DATA},
  };
  // Starts from an empty object; each case then rewrites the fixture in place.
  ScopedVolumeFixture fixture{Json::Value(Json::objectValue)};
  for (const auto& c : cases) {
    fixture.Rewrite(c.fixture);
    // Whatever the calls print to standard error is captured and dropped, so the malformed case
    // does not clutter the test output.
    testing::internal::CaptureStderr();
    DWORD end_error = 0;
    EXPECT_EQ(Enumerate(end_error), c.names) << c.fixture;
    EXPECT_EQ(end_error, c.end_error) << c.fixture;
    testing::internal::GetCapturedStderr();
  }
}

TEST(FindVolumeTest, EnumeratesTheMachinesRootVolume) {
  // Runs against the machine itself: exactly one name must be the GUID path for the device holding
  // "/", and every name must have the form of a volume GUID path.
  struct stat root;
  ASSERT_EQ(stat("/", &root), 0);
  DWORD end_error = 0;
  const std::vector<std::u16string> names = Enumerate(end_error);
  EXPECT_EQ(end_error, ERROR_NO_MORE_FILES);
  EXPECT_EQ(std::count(names.begin(), names.end(),
                       VolumeGuidPathForDevice(root.st_dev)),
            1);
  for (const std::u16string& name : names) EXPECT_TRUE(IsVolumeGuidPath(name));
}

}  // namespace
}  // namespace pelko::win32
