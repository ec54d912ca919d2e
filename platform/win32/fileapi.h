#ifndef PELKO_PLATFORM_WIN32_FILEAPI_H_
#define PELKO_PLATFORM_WIN32_FILEAPI_H_

// The volume and disk-space functions of the Win32 file API.
//
// A volume is one of the machine's file systems (volume_table.h says which
// mounts count and how they look from here), or, when the environment
// variable PELKO_VOLUMES_FIXTURE names a file, one of the volumes scripted
// in it (volume_fixture.h). The table is read afresh on every call, so a
// test may rewrite the fixture between calls; an enumeration works on the
// list taken when it started.
//
// Root paths name a volume in one of three ways: its GUID path
// ("\\?\Volume{...}\", as FindFirstVolumeW gives it), one of its mount paths
// ("C:\", "C:\mnt\data\", also with the "\\?\" prefix or with slashes), or
// null for the volume of the current directory. Drive letters map to host
// directories as drive_mapping.h describes; on the machine, a mapped
// letter's root is always a mount path of the volume that holds its
// directory.
//
// Every function that fails sets the last error as Windows does. A scripted
// failure of the fixture takes the place of a call's success only: a call
// with bad arguments or too small a buffer fails as it would anyway.

#include "platform/win32/handleapi.h"
#include "platform/win32/windef.h"

using LPDWORD = DWORD*;
using PDWORD = DWORD*;
using LPWSTR = WCHAR*;
using LPWCH = WCHAR*;

// An unsigned 64-bit count, also readable as two 32-bit halves.
union ULARGE_INTEGER {
  struct {
    DWORD LowPart;
    DWORD HighPart;
  } u;
  ULONGLONG QuadPart;
};
using PULARGE_INTEGER = ULARGE_INTEGER*;

// Drive types, the results of GetDriveTypeW.
constexpr UINT DRIVE_UNKNOWN = 0;
constexpr UINT DRIVE_NO_ROOT_DIR = 1;
constexpr UINT DRIVE_REMOVABLE = 2;
constexpr UINT DRIVE_FIXED = 3;
constexpr UINT DRIVE_REMOTE = 4;
constexpr UINT DRIVE_CDROM = 5;
constexpr UINT DRIVE_RAMDISK = 6;

// The file-system flags that the machine's volumes report.
constexpr DWORD FILE_CASE_SENSITIVE_SEARCH = 0x00000001;
constexpr DWORD FILE_CASE_PRESERVED_NAMES = 0x00000002;
constexpr DWORD FILE_UNICODE_ON_DISK = 0x00000004;
constexpr DWORD FILE_READ_ONLY_VOLUME = 0x00080000;

// Starts an enumeration of the volumes: writes the GUID path of the first
// one, NUL-terminated, into `lpszVolumeName` (`cchBufferLength` characters)
// and returns the search handle for FindNextVolumeW and FindVolumeClose.
// Returns INVALID_HANDLE_VALUE on failure: ERROR_INVALID_PARAMETER for a
// null buffer, ERROR_FILENAME_EXCED_RANGE when the name and its NUL do not
// fit, ERROR_NO_MORE_FILES when there is no volume.
HANDLE FindFirstVolumeW(LPWSTR lpszVolumeName, DWORD cchBufferLength);

// Writes the GUID path of the next volume of the enumeration, as
// FindFirstVolumeW does. Fails with ERROR_NO_MORE_FILES after the last one
// (and on every later call), ERROR_INVALID_HANDLE for a handle that is not an
// open enumeration, ERROR_INVALID_PARAMETER for a null buffer, and
// ERROR_FILENAME_EXCED_RANGE when the name does not fit; a name that did not
// fit is given again by the next call.
BOOL FindNextVolumeW(HANDLE hFindVolume, LPWSTR lpszVolumeName,
                     DWORD cchBufferLength);

// Ends an enumeration. Fails with ERROR_INVALID_HANDLE for a handle that is
// not an open enumeration.
BOOL FindVolumeClose(HANDLE hFindVolume);

// Writes the mount paths of the volume with GUID path `lpszVolumeName` into
// `lpszVolumePathNames` as a list: each path with its NUL, then one more NUL
// (a volume without mount paths gives the single NUL). On success
// `*lpcchReturnLength` is the number of characters written. When the list
// does not fit in `cchBufferLength` characters the call fails with
// ERROR_MORE_DATA, leaves the buffer as it was and sets `*lpcchReturnLength`
// to the length the list needs, final NULs included; a null buffer with a
// zero length asks for that length. Other failures leave `*lpcchReturnLength`
// unchanged: ERROR_INVALID_PARAMETER for a null name or length pointer or a
// null buffer with a non-zero length, ERROR_INVALID_NAME for a name that is
// not a volume GUID path, ERROR_FILE_NOT_FOUND for an unknown volume.
BOOL GetVolumePathNamesForVolumeNameW(LPCWSTR lpszVolumeName,
                                      LPWCH lpszVolumePathNames,
                                      DWORD cchBufferLength,
                                      PDWORD lpcchReturnLength);

// Reports the volume whose root is `lpRootPathName`, which must end with a
// backslash: its label into `lpVolumeNameBuffer` (`nVolumeNameSize`
// characters), its serial number, the longest file-name component it
// allows, its file-system flags and its file-system name into
// `lpFileSystemNameBuffer` (`nFileSystemNameSize` characters). Every output
// may be null when it is not wanted. Fails with ERROR_INVALID_NAME for a
// path without the final backslash, ERROR_FILE_NOT_FOUND for an unknown
// volume GUID path, ERROR_DIR_NOT_ROOT for a directory that is not a mount
// path, ERROR_PATH_NOT_FOUND for a path that leads nowhere (an unmapped drive
// letter, a missing directory), ERROR_BAD_LENGTH when the label or the name
// does not fit with its NUL.
//
// File-system names are spelled as Windows spells them: "FAT32", "FAT"
// (FAT12 and FAT16), "exFAT", "NTFS"; others keep their Linux name ("ext4").
BOOL GetVolumeInformationW(LPCWSTR lpRootPathName, LPWSTR lpVolumeNameBuffer,
                           DWORD nVolumeNameSize, LPDWORD lpVolumeSerialNumber,
                           LPDWORD lpMaximumComponentLength,
                           LPDWORD lpFileSystemFlags,
                           LPWSTR lpFileSystemNameBuffer,
                           DWORD nFileSystemNameSize);

// As GetVolumeInformationW, for the volume of the file open on `hFile` (a
// file descriptor here). Fails with ERROR_INVALID_HANDLE for a descriptor
// that is not open and ERROR_INVALID_FUNCTION when the file is on no volume
// (a pipe, a pseudo file system). With a fixture, the file's volume is the
// scripted one whose serial number is the file's device's (see
// volume_table.h).
BOOL GetVolumeInformationByHandleW(HANDLE hFile, LPWSTR lpVolumeNameBuffer,
                                   DWORD nVolumeNameSize,
                                   LPDWORD lpVolumeSerialNumber,
                                   LPDWORD lpMaximumComponentLength,
                                   LPDWORD lpFileSystemFlags,
                                   LPWSTR lpFileSystemNameBuffer,
                                   DWORD nFileSystemNameSize);

// The DRIVE_* type of the volume whose root is `lpRootPathName` (which must
// end with a backslash), DRIVE_NO_ROOT_DIR when the path is not a volume's
// root, DRIVE_UNKNOWN when the volumes cannot be read.
UINT GetDriveTypeW(LPCWSTR lpRootPathName);

// Reports the space of the volume that holds the directory
// `lpDirectoryName` (any directory of it, or a volume GUID path; null for the
// current directory): the bytes free for this caller, the total bytes and
// the free bytes. Every output may be null. Fails with ERROR_PATH_NOT_FOUND
// for a directory that leads nowhere and ERROR_FILE_NOT_FOUND for an unknown
// volume GUID path.
BOOL GetDiskFreeSpaceExW(LPCWSTR lpDirectoryName,
                         PULARGE_INTEGER lpFreeBytesAvailableToCaller,
                         PULARGE_INTEGER lpTotalNumberOfBytes,
                         PULARGE_INTEGER lpTotalNumberOfFreeBytes);

#endif  // PELKO_PLATFORM_WIN32_FILEAPI_H_
