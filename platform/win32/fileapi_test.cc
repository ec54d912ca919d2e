// The volume queries of fileapi.h; the enumeration is in find_volume_test.

#include "platform/win32/fileapi.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "platform/win32/errhandlingapi.h"
#include "platform/win32/testing/scoped_volume_fixture.h"
#include "platform/win32/volume_names.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/winerror.h"

namespace pelko::win32 {
namespace {

// Large enough for every label, file-system name and mount-path list the fixture produces.
constexpr DWORD kBufferLength = 261;
// GUID paths of the fixture's volumes. kUnknown is well formed but belongs to no volume, so
// lookups with it give ERROR_FILE_NOT_FOUND rather than ERROR_INVALID_NAME.
const std::u16string kSystem =
    u"\\\\?\\Volume{11111111-0000-0000-0000-000000000001}\\";
const std::u16string kData =
    u"\\\\?\\Volume{22222222-0000-0000-0000-000000000002}\\";
const std::u16string kSpare =
    u"\\\\?\\Volume{33333333-0000-0000-0000-000000000003}\\";
const std::u16string kUnknown =
    u"\\\\?\\Volume{44444444-0000-0000-0000-000000000004}\\";

// The volumes that most tests query: System mounted at C:, Data at
// C:\mnt\data and E:, Spare nowhere and failing.
Json::Value BaseFixture() {
  // Data is mounted inside System's C: drive, so "C:\mnt\data\" must select Data while paths
  // beside it stay System's. Spare has no mount path and scripts both GetVolumeInformationW and
  // GetDiskFreeSpaceExW to fail, with the code the failure tests expect for it.
  constexpr char kText[] = R"({"volumes": [
    {"guid_path": "\\\\?\\Volume{11111111-0000-0000-0000-000000000001}\\",
     "mount_paths": ["C:\\"], "label": "System", "serial_number": 1234,
     "max_component_length": 255, "flags": 3, "file_system": "NTFS",
     "drive_type": 3, "total_bytes": 1000, "free_bytes": 600,
     "available_bytes": 500},
    {"guid_path": "\\\\?\\Volume{22222222-0000-0000-0000-000000000002}\\",
     "mount_paths": ["C:\\mnt\\data\\", "E:\\"], "label": "Data",
     "serial_number": 5678, "file_system": "exFAT", "drive_type": 2,
     "total_bytes": 2000, "free_bytes": 1500, "available_bytes": 1400},
    {"guid_path": "\\\\?\\Volume{33333333-0000-0000-0000-000000000003}\\",
     "serial_number": 9, "file_system": "FAT32", "drive_type": 5,
     "failures": {"GetVolumeInformationW": 21, "GetDiskFreeSpaceExW": 21}}
  ]})";
  Json::Value fixture;
  std::istringstream(kText) >> fixture;
  return fixture;
}

// Upper-cases ASCII only, which is enough for GUID paths and drive letters. It checks that
// GUID-path lookups ignore case.
std::u16string Upper(std::u16string text) {
  for (char16_t& c : text) {
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
  }
  return text;
}

class ScriptedVolumesTest : public ::testing::Test {
 protected:
  // Every test starts from BaseFixture; ScriptFailure and HandleTest replace it through Rewrite.
  ScriptedVolumesTest() : fixture_(BaseFixture()) {}

  // Scripts `function` of the volume at `index` to fail with `error`.
  void ScriptFailure(int index, const char* function, DWORD error) {
    // Starting again from BaseFixture means a failure scripted by an earlier call is dropped, not
    // added to.
    Json::Value fixture = BaseFixture();
    fixture["volumes"][index]["failures"][function] = error;
    fixture_.Rewrite(fixture.toStyledString());
  }

  ScopedVolumeFixture fixture_;
};

// What GetVolumeInformationW reports.
struct Information {
  BOOL result;
  DWORD error;
  std::u16string label;
  DWORD serial_number;
  DWORD max_component_length;
  DWORD flags;
  std::u16string file_system;
};

// The last error is cleared first so a failure is seen to set it. The texts are read only on
// success, since the buffers may be unset otherwise. The value-initialised Information makes
// numeric outputs read 0 when nothing is written.
Information QueryRoot(const WCHAR* root) {
  WCHAR label[kBufferLength];
  WCHAR file_system[kBufferLength];
  Information information{};
  SetLastError(ERROR_SUCCESS);
  information.result = GetVolumeInformationW(
      root, label, kBufferLength, &information.serial_number,
      &information.max_component_length, &information.flags, file_system,
      kBufferLength);
  information.error = GetLastError();
  if (information.result) {
    information.label = label;
    information.file_system = file_system;
  }
  return information;
}

// Same as QueryRoot for the handle variant; the descriptor travels as the HANDLE's pointer value,
// as the implementation reads it.
Information QueryHandle(std::intptr_t descriptor) {
  WCHAR label[kBufferLength];
  WCHAR file_system[kBufferLength];
  Information information{};
  SetLastError(ERROR_SUCCESS);
  information.result = GetVolumeInformationByHandleW(
      reinterpret_cast<HANDLE>(descriptor), label, kBufferLength,
      &information.serial_number, &information.max_component_length,
      &information.flags, file_system, kBufferLength);
  information.error = GetLastError();
  if (information.result) {
    information.label = label;
    information.file_system = file_system;
  }
  return information;
}

// What GetDiskFreeSpaceExW reports.
struct Space {
  BOOL result;
  DWORD error;
  ULONGLONG available;
  ULONGLONG total;
  ULONGLONG free;
};

// The outputs start at zero so a failed call reports zero for each count.
Space QuerySpace(const WCHAR* directory) {
  ULARGE_INTEGER available{}, total{}, free{};
  SetLastError(ERROR_SUCCESS);
  const BOOL result = GetDiskFreeSpaceExW(directory, &available, &total, &free);
  return {result, GetLastError(), available.QuadPart, total.QuadPart,
          free.QuadPart};
}

// GetVolumePathNamesForVolumeNameW

TEST_F(ScriptedVolumesTest, PathNamesAreAListEndedByAnExtraNul) {
  // The expected lists are built with explicit lengths, because their embedded NULs would
  // otherwise end the literal. Upper(kData) checks that GUID paths match regardless of case.
  const struct {
    std::u16string name;
    std::u16string list;
  } cases[] = {
      {kSystem, std::u16string(u"C:\\\0\0", 5)},
      {Upper(kData), std::u16string(u"C:\\mnt\\data\\\0E:\\\0\0", 18)},
      {kSpare, std::u16string(u"\0", 1)},
  };
  for (const auto& c : cases) {
    WCHAR buffer[kBufferLength];
    DWORD length = 0;
    ASSERT_TRUE(GetVolumePathNamesForVolumeNameW(c.name.c_str(), buffer,
                                                 kBufferLength, &length))
        << Utf8FromWide(c.name) << " " << GetLastError();
    EXPECT_EQ(length, c.list.size());
    EXPECT_EQ(std::u16string(buffer, length), c.list);
  }
}

TEST_F(ScriptedVolumesTest, PathNamesReportTheLengthTheyNeed) {
  // 13 for "C:\mnt\data\" and its NUL, 4 for "E:\" and its NUL, and 1 for the final NUL.
  const DWORD needed = 18;  // Data's list
  const struct {
    bool null_buffer;
    DWORD length;
    BOOL result;
  } cases[] = {
      {true, 0, FALSE},           {false, 0, FALSE},     {false, 5, FALSE},
      {false, needed - 1, FALSE}, {false, needed, TRUE},
  };
  for (const auto& c : cases) {
    // Filled with 'x' so the test can see that a failing call writes nothing into the buffer.
    std::u16string buffer(kBufferLength, u'x');
    DWORD length = 0;
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(GetVolumePathNamesForVolumeNameW(
                  kData.c_str(), c.null_buffer ? nullptr : buffer.data(),
                  c.length, &length),
              c.result)
        << c.length;
    // The length is 18 either way: the needed size on ERROR_MORE_DATA, the written size on
    // success.
    EXPECT_EQ(length, needed) << c.length;
    if (!c.result) {
      EXPECT_EQ(GetLastError(), ERROR_MORE_DATA) << c.length;
      EXPECT_EQ(buffer, std::u16string(kBufferLength, u'x')) << c.length;
    }
  }
}

// Even an empty list needs its final NUL, so Spare's size query reports 1.
TEST_F(ScriptedVolumesTest, NoMountPathNeedsOneCharacter) {
  DWORD length = 0;
  EXPECT_FALSE(
      GetVolumePathNamesForVolumeNameW(kSpare.c_str(), nullptr, 0, &length));
  EXPECT_EQ(GetLastError(), ERROR_MORE_DATA);
  EXPECT_EQ(length, 1u);
}

TEST_F(ScriptedVolumesTest, PathNamesRefuseBadNamesAndPointers) {
  WCHAR buffer[kBufferLength];
  // A sentinel: none of these failures may change the length, unlike ERROR_MORE_DATA.
  DWORD length = 77;
  const struct {
    const WCHAR* name;
    WCHAR* buffer;
    DWORD* length;
    DWORD error;
  } cases[] = {
      {nullptr, buffer, &length, ERROR_INVALID_PARAMETER},
      {kSystem.c_str(), buffer, nullptr, ERROR_INVALID_PARAMETER},
      {kSystem.c_str(), nullptr, &length, ERROR_INVALID_PARAMETER},
      {u"C:\\", buffer, &length, ERROR_INVALID_NAME},
      {u"\\\\?\\Volume{11111111-0000-0000-0000-000000000001}", buffer, &length,
       ERROR_INVALID_NAME},
      {kUnknown.c_str(), buffer, &length, ERROR_FILE_NOT_FOUND},
  };
  for (const auto& c : cases) {
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(GetVolumePathNamesForVolumeNameW(c.name, c.buffer,
                                                  kBufferLength, c.length));
    EXPECT_EQ(GetLastError(), c.error);
    EXPECT_EQ(length, 77u);
  }
}

TEST_F(ScriptedVolumesTest, AScriptedPathNamesFailureComesAfterTheSizeCheck) {
  // Volume 1 is Data.
  ScriptFailure(1, "GetVolumePathNamesForVolumeNameW", ERROR_ACCESS_DENIED);
  WCHAR buffer[kBufferLength];
  DWORD length = 0;
  // With 5 characters the size check fails first and still reports the 18 needed. Only with room
  // does the scripted ERROR_ACCESS_DENIED appear, and it leaves the length at 0.
  EXPECT_FALSE(
      GetVolumePathNamesForVolumeNameW(kData.c_str(), buffer, 5, &length));
  EXPECT_EQ(GetLastError(), ERROR_MORE_DATA);
  EXPECT_EQ(length, 18u);
  length = 0;
  EXPECT_FALSE(GetVolumePathNamesForVolumeNameW(kData.c_str(), buffer,
                                                kBufferLength, &length));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_EQ(length, 0u);
}

// GetVolumeInformationW

TEST_F(ScriptedVolumesTest, InformationReportsEveryValue) {
  const Information information = QueryRoot(u"C:\\");
  ASSERT_TRUE(information.result) << information.error;
  EXPECT_EQ(information.label, u"System");
  EXPECT_EQ(information.serial_number, 1234u);
  EXPECT_EQ(information.max_component_length, 255u);
  EXPECT_EQ(information.flags, 3u);
  EXPECT_EQ(information.file_system, u"NTFS");
}

// Covers each spelling of a root: case, slashes, the "\\?\" prefix and the GUID path. Data is
// reached through both of its mount paths.
TEST_F(ScriptedVolumesTest, InformationFindsTheVolumeByEveryNameOfItsRoot) {
  const struct {
    std::u16string root;
    DWORD serial_number;
  } cases[] = {
      {u"C:\\", 1234},           {u"c:/", 1234},
      {u"\\\\?\\C:\\", 1234},    {kSystem, 1234},
      {Upper(kSystem), 1234},    {u"C:\\mnt\\data\\", 5678},
      {u"C:\\MNT\\Data/", 5678}, {u"e:\\", 5678},
  };
  for (const auto& c : cases) {
    const Information information = QueryRoot(c.root.c_str());
    EXPECT_TRUE(information.result) << Utf8FromWide(c.root);
    EXPECT_EQ(information.serial_number, c.serial_number)
        << Utf8FromWide(c.root);
  }
}

TEST_F(ScriptedVolumesTest, InformationFailsAsWindowsDoes) {
  const struct {
    std::u16string root;
    DWORD error;
  } cases[] = {
      {u"C:", ERROR_INVALID_NAME},
      {u"C:\\mnt\\data", ERROR_INVALID_NAME},
      {u"\\\\?\\Volume{11111111-0000-0000-0000-000000000001}",
       ERROR_INVALID_NAME},
      {kUnknown, ERROR_FILE_NOT_FOUND},
      {u"C:\\mnt\\", ERROR_DIR_NOT_ROOT},
      {u"E:\\folder\\", ERROR_DIR_NOT_ROOT},
      {u"Q:\\", ERROR_PATH_NOT_FOUND},
      {u"relative\\", ERROR_PATH_NOT_FOUND},
      {kSpare, ERROR_NOT_READY},  // scripted
  };
  for (const auto& c : cases) {
    const Information information = QueryRoot(c.root.c_str());
    EXPECT_FALSE(information.result) << Utf8FromWide(c.root);
    EXPECT_EQ(information.error, c.error) << Utf8FromWide(c.root);
  }
}

// Relies on the test's working directory being on a drive held by System.
TEST_F(ScriptedVolumesTest, InformationOfNoRootIsTheCurrentDirectorys) {
  const Information information = QueryRoot(nullptr);
  ASSERT_TRUE(information.result) << information.error;
  EXPECT_EQ(information.serial_number, 1234u);
}

TEST_F(ScriptedVolumesTest, InformationWritesOnlyTheOutputsAsked) {
  DWORD serial_number = 0;
  // Null text buffers with size 0 pass the fit check; only the serial number is wanted and
  // written.
  EXPECT_TRUE(GetVolumeInformationW(u"C:\\", nullptr, 0, &serial_number,
                                    nullptr, nullptr, nullptr, 0));
  EXPECT_EQ(serial_number, 1234u);
}

TEST_F(ScriptedVolumesTest, InformationNeedsRoomForEachTextAndItsNul) {
  const struct {
    DWORD label_size;
    DWORD file_system_size;
    BOOL result;
  } cases[] = {
      {6, 5, FALSE}, {7, 4, FALSE}, {7, 5, TRUE},  // "System", "NTFS"
  };
  for (const auto& c : cases) {
    WCHAR label[kBufferLength];
    WCHAR file_system[kBufferLength];
    DWORD serial_number = 0;
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(GetVolumeInformationW(u"C:\\", label, c.label_size,
                                    &serial_number, nullptr, nullptr,
                                    file_system, c.file_system_size),
              c.result);
    EXPECT_EQ(serial_number, c.result ? 1234u : 0u);
    if (!c.result) {
      EXPECT_EQ(GetLastError(), ERROR_BAD_LENGTH);
    }
  }
}

// GetVolumeInformationByHandleW

class HandleTest : public ScriptedVolumesTest {
 protected:
  void SetUp() override {
    // The root directory, opened read-only, gives a descriptor on the same device as "/".
    descriptor_ = open("/", O_RDONLY | O_DIRECTORY);
    ASSERT_GE(descriptor_, 0);
    struct stat status;
    ASSERT_EQ(fstat(descriptor_, &status), 0);
    // A volume for the root's device, so that handles on it find one.
    Json::Value fixture = BaseFixture();
    // Data takes the serial number derived from the root's device, so the handle lookup by serial
    // number lands on Data.
    fixture["volumes"][1]["serial_number"] =
        VolumeSerialForDevice(status.st_dev);
    fixture_.Rewrite(fixture.toStyledString());
  }
  void TearDown() override { close(descriptor_); }

  int descriptor_ = -1;
};

TEST_F(HandleTest, FindsTheScriptedVolumeOfTheFilesDevice) {
  const Information information = QueryHandle(descriptor_);
  ASSERT_TRUE(information.result) << information.error;
  EXPECT_EQ(information.label, u"Data");
  EXPECT_EQ(information.file_system, u"exFAT");
}

TEST_F(HandleTest, RefusesWhatIsNotAFileOnAVolume) {
  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  // dup returns a fresh descriptor number, which is closed at once to get a number known to be
  // closed.
  const int closed = dup(descriptor_);
  close(closed);
  const struct {
    std::intptr_t handle;
    DWORD error;
  } cases[] = {
      {-1, ERROR_INVALID_HANDLE},
      {closed, ERROR_INVALID_HANDLE},
      {std::intptr_t{1} << 40, ERROR_INVALID_HANDLE},
      {pipe_ends[0], ERROR_INVALID_FUNCTION},
  };
  for (const auto& c : cases) {
    const Information information = QueryHandle(c.handle);
    EXPECT_FALSE(information.result) << c.handle;
    EXPECT_EQ(information.error, c.error) << c.handle;
  }
  close(pipe_ends[0]);
  close(pipe_ends[1]);
}

TEST_F(HandleTest, FailsAsScripted) {
  Json::Value fixture = BaseFixture();
  struct stat status;
  ASSERT_EQ(fstat(descriptor_, &status), 0);
  // Repeats SetUp's serial-number change, because Rewrite replaces the whole fixture.
  fixture["volumes"][1]["serial_number"] = VolumeSerialForDevice(status.st_dev);
  fixture["volumes"][1]["failures"]["GetVolumeInformationByHandleW"] =
      ERROR_ACCESS_DENIED;
  fixture_.Rewrite(fixture.toStyledString());
  EXPECT_EQ(QueryHandle(descriptor_).error, ERROR_ACCESS_DENIED);
}

// GetDriveTypeW

TEST_F(ScriptedVolumesTest, DriveTypeIsTheVolumesOrNoRoot) {
  const struct {
    const WCHAR* root;
    UINT drive_type;
  } cases[] = {
      {u"C:\\", DRIVE_FIXED},        {kData.c_str(), DRIVE_REMOVABLE},
      {kSpare.c_str(), DRIVE_CDROM}, {nullptr, DRIVE_FIXED},
      {u"C:", DRIVE_NO_ROOT_DIR},    {u"C:\\mnt\\", DRIVE_NO_ROOT_DIR},
      {u"Q:\\", DRIVE_NO_ROOT_DIR},  {kUnknown.c_str(), DRIVE_NO_ROOT_DIR},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GetDriveTypeW(c.root), c.drive_type)
        << (c.root ? Utf8FromWide(c.root) : "null");
  }
}

TEST_F(ScriptedVolumesTest, DriveTypeIsUnknownWhenTheVolumesCannotBeRead) {
  // "{" is not valid JSON, so the table cannot be read. Whatever the failed read writes to stderr
  // is captured and discarded.
  fixture_.Rewrite("{");
  testing::internal::CaptureStderr();
  EXPECT_EQ(GetDriveTypeW(u"C:\\"), DRIVE_UNKNOWN);
  testing::internal::GetCapturedStderr();
}

// GetDiskFreeSpaceExW

TEST_F(ScriptedVolumesTest, SpaceIsThatOfTheVolumeHoldingTheDirectory) {
  const struct {
    const WCHAR* directory;
    ULONGLONG total;
  } cases[] = {
      {u"C:\\", 1000},
      {u"C:\\Users\\me", 1000},
      {u"C:\\mnt\\database\\", 1000},
      {u"C:\\mnt\\data", 2000},
      {u"c:/mnt/data/deep/", 2000},
      {u"E:\\x", 2000},
      {kData.c_str(), 2000},
      {nullptr, 1000},
  };
  for (const auto& c : cases) {
    const Space space = QuerySpace(c.directory);
    const std::string name = c.directory ? Utf8FromWide(c.directory) : "null";
    ASSERT_TRUE(space.result) << name << " " << space.error;
    EXPECT_EQ(space.total, c.total) << name;
  }
  // available (500) and free (600) differ, so each output is shown to receive its own count.
  const Space space = QuerySpace(u"C:\\");
  EXPECT_EQ(space.available, 500u);
  EXPECT_EQ(space.free, 600u);
  // With all outputs null, the call still succeeds.
  EXPECT_TRUE(GetDiskFreeSpaceExW(u"C:\\", nullptr, nullptr, nullptr));
}

TEST_F(ScriptedVolumesTest, SpaceFailsAsWindowsDoes) {
  const struct {
    const WCHAR* directory;
    DWORD error;
  } cases[] = {
      {u"Q:\\", ERROR_PATH_NOT_FOUND},
      {u"relative", ERROR_PATH_NOT_FOUND},
      {kUnknown.c_str(), ERROR_FILE_NOT_FOUND},
      {kSpare.c_str(), ERROR_NOT_READY},  // scripted
  };
  for (const auto& c : cases) {
    const Space space = QuerySpace(c.directory);
    EXPECT_FALSE(space.result) << Utf8FromWide(c.directory);
    EXPECT_EQ(space.error, c.error) << Utf8FromWide(c.directory);
  }
}

// The machine's volumes.

class MachineVolumesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // With the variable cleared, the calls read the machine's volumes instead of a fixture.
    unsetenv("PELKO_VOLUMES_FIXTURE");
    ASSERT_EQ(stat("/", &root_), 0);
  }

  // The GUID path of the root's volume.
  std::u16string RootGuidPath() const {
    return VolumeGuidPathForDevice(root_.st_dev);
  }

  struct stat root_;
};

TEST_F(MachineVolumesTest, DriveCIsTheRootWithItsDeviceAsSerialNumber) {
  // Expects C: to be mapped to the root directory, so its serial number comes from the root's
  // device.
  for (const std::u16string& root : {std::u16string(u"C:\\"), RootGuidPath()}) {
    const Information information = QueryRoot(root.c_str());
    ASSERT_TRUE(information.result) << information.error;
    EXPECT_EQ(information.serial_number, VolumeSerialForDevice(root_.st_dev));
    EXPECT_FALSE(information.file_system.empty());
  }
  const UINT drive_type = GetDriveTypeW(u"C:\\");
  EXPECT_NE(drive_type, DRIVE_UNKNOWN);
  EXPECT_NE(drive_type, DRIVE_NO_ROOT_DIR);
  EXPECT_EQ(GetDriveTypeW(RootGuidPath().c_str()), drive_type);
}

TEST_F(MachineVolumesTest, ThePathNamesOfTheRootVolumeBeginWithC) {
  WCHAR buffer[kBufferLength];
  DWORD length = 0;
  ASSERT_TRUE(GetVolumePathNamesForVolumeNameW(RootGuidPath().c_str(), buffer,
                                               kBufferLength, &length));
  // Only the first entry, "C:\" with its NUL, is checked.
  EXPECT_EQ(std::u16string(buffer, 4), std::u16string(u"C:\\\0", 4));
}

TEST_F(MachineVolumesTest, DirectoriesThatAreNotRootsAreRefused) {
  // Expects "/proc" to be a directory that is not a mount path of any volume in the table, while a
  // missing directory leads nowhere.
  EXPECT_EQ(QueryRoot(u"C:\\proc\\").error, ERROR_DIR_NOT_ROOT);
  EXPECT_EQ(QueryRoot(u"C:\\no-such-directory\\").error, ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(GetDriveTypeW(u"C:\\proc\\"), DRIVE_NO_ROOT_DIR);
}

TEST_F(MachineVolumesTest, HandlesFindTheirFilesVolume) {
  const int descriptor = open("/", O_RDONLY | O_DIRECTORY);
  ASSERT_GE(descriptor, 0);
  const Information information = QueryHandle(descriptor);
  close(descriptor);
  ASSERT_TRUE(information.result) << information.error;
  EXPECT_EQ(information.serial_number, VolumeSerialForDevice(root_.st_dev));
  // The handle path and the "C:\" path must reach the same volume, so they report the same
  // file-system name.
  EXPECT_EQ(information.file_system, QueryRoot(u"C:\\").file_system);
}

TEST_F(MachineVolumesTest, SpaceIsThatOfTheHostFileSystem) {
  struct statvfs host;
  ASSERT_EQ(statvfs("/", &host), 0);
  const std::u16string guid_path = RootGuidPath();
  for (const WCHAR* directory : {u"C:\\", u"C:\\etc", guid_path.c_str()}) {
    const Space space = QuerySpace(directory);
    ASSERT_TRUE(space.result) << Utf8FromWide(directory) << " " << space.error;
    // Computed as SpaceOfHostDirectory does. "C:\etc" is expected to share the root's file system;
    // available cannot exceed free, because reserved blocks are left out of it.
    EXPECT_EQ(space.total, ULONGLONG{host.f_blocks} * host.f_frsize);
    EXPECT_LE(space.available, space.free);
  }
  EXPECT_TRUE(QuerySpace(nullptr).result);
  // A missing directory fails in statvfs with ENOENT, which maps to ERROR_PATH_NOT_FOUND.
  EXPECT_EQ(QuerySpace(u"C:\\no-such-directory").error, ERROR_PATH_NOT_FOUND);
}

}  // namespace
}  // namespace pelko::win32
