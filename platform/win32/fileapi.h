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
#include "platform/win32/minwinbase.h"
#include "platform/win32/profileapi.h"
#include "platform/win32/synchapi.h"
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

// Files and directories.
//
// Paths are Windows paths (drive_mapping.h), relative ones against the
// current directory. Handles live in the kernel-object table and are closed
// with CloseHandle. What Linux lacks is kept for this process
// (file_records.h): share modes between this process's handles, and one
// attribute record per file holding read-only (enforced also for root),
// hidden and sparse, which every query reports.

using LPOVERLAPPED = void*;

using PLARGE_INTEGER = LARGE_INTEGER*;

// Access rights.
constexpr DWORD GENERIC_READ = 0x80000000;
constexpr DWORD GENERIC_WRITE = 0x40000000;
constexpr DWORD GENERIC_ALL = 0x10000000;
constexpr DWORD FILE_READ_DATA = 0x0001;
constexpr DWORD FILE_WRITE_DATA = 0x0002;
constexpr DWORD FILE_APPEND_DATA = 0x0004;
constexpr DWORD FILE_READ_ATTRIBUTES = 0x0080;
constexpr DWORD FILE_WRITE_ATTRIBUTES = 0x0100;
constexpr DWORD DELETE = 0x00010000;

// Share modes.
constexpr DWORD FILE_SHARE_READ = 0x1;
constexpr DWORD FILE_SHARE_WRITE = 0x2;
constexpr DWORD FILE_SHARE_DELETE = 0x4;

// Creation dispositions.
constexpr DWORD CREATE_NEW = 1;
constexpr DWORD CREATE_ALWAYS = 2;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD OPEN_ALWAYS = 4;
constexpr DWORD TRUNCATE_EXISTING = 5;

// Attributes and flags.
constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x00000001;
constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x00000002;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x00000010;
constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x00000020;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x00000080;
constexpr DWORD FILE_ATTRIBUTE_SPARSE_FILE = 0x00000200;
constexpr DWORD FILE_ATTRIBUTE_REPARSE_POINT = 0x00000400;
constexpr DWORD FILE_FLAG_BACKUP_SEMANTICS = 0x02000000;
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;

// File pointer origins.
constexpr DWORD FILE_BEGIN = 0;
constexpr DWORD FILE_CURRENT = 1;
constexpr DWORD FILE_END = 2;

// Opens or creates a file or, with FILE_FLAG_BACKUP_SEMANTICS, a directory.
// CREATE_NEW is atomic. Opening an existing file with CREATE_ALWAYS or
// OPEN_ALWAYS succeeds with the last error ERROR_ALREADY_EXISTS. Fails with
// ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND (a directory on the way is
// missing), ERROR_FILE_EXISTS (CREATE_NEW), ERROR_ACCESS_DENIED (write
// access to a read-only file, a directory without the flag),
// ERROR_SHARING_VIOLATION. Opens without read, write or delete access skip
// the share checks, as on Windows. `lpSecurityAttributes` and
// `hTemplateFile` are ignored.
HANDLE CreateFileW(LPCWSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                   LPSECURITY_ATTRIBUTES lpSecurityAttributes,
                   DWORD dwCreationDisposition, DWORD dwFlagsAndAttributes,
                   HANDLE hTemplateFile);

// Reads up to `nNumberOfBytesToRead` bytes at the file pointer; fewer only
// at the end of the file. No overlapped I/O: `lpOverlapped` must be null.
BOOL ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead,
              LPDWORD lpNumberOfBytesRead, LPOVERLAPPED lpOverlapped);

// Writes at the file pointer; ERROR_DISK_FULL when the disk is.
BOOL WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite,
               LPDWORD lpNumberOfBytesWritten, LPOVERLAPPED lpOverlapped);

// Moves the file pointer; ERROR_NEGATIVE_SEEK before the start.
BOOL SetFilePointerEx(HANDLE hFile, LARGE_INTEGER liDistanceToMove,
                      PLARGE_INTEGER lpNewFilePointer, DWORD dwMoveMethod);

// Cuts or extends the file to the file pointer.
BOOL SetEndOfFile(HANDLE hFile);

BOOL FlushFileBuffers(HANDLE hFile);

struct BY_HANDLE_FILE_INFORMATION {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD dwVolumeSerialNumber;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD nNumberOfLinks;
  DWORD nFileIndexHigh;
  DWORD nFileIndexLow;
};
using LPBY_HANDLE_FILE_INFORMATION = BY_HANDLE_FILE_INFORMATION*;

// The file's attributes, times (100 ns), volume serial number, size, link
// count and index (its inode).
BOOL GetFileInformationByHandle(HANDLE hFile,
                                LPBY_HANDLE_FILE_INFORMATION lpFileInformation);

// Sets the times that are not null; needs write or write-attributes access.
BOOL SetFileTime(HANDLE hFile, const FILETIME* lpCreationTime,
                 const FILETIME* lpLastAccessTime,
                 const FILETIME* lpLastWriteTime);

// The attributes of a file, or of a link itself (with
// FILE_ATTRIBUTE_REPARSE_POINT); INVALID_FILE_ATTRIBUTES on failure.
DWORD GetFileAttributesW(LPCWSTR lpFileName);

// Sets read-only, hidden and the other kept attributes.
BOOL SetFileAttributesW(LPCWSTR lpFileName, DWORD dwFileAttributes);

struct WIN32_FIND_DATAW {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwReserved0;
  DWORD dwReserved1;
  WCHAR cFileName[MAX_PATH];
  WCHAR cAlternateFileName[14];
};
using LPWIN32_FIND_DATAW = WIN32_FIND_DATAW*;

// Starts a search of the directory entries (with "." and "..") whose names
// match the last component of `lpFileName`, in which "*" and "?" are
// wildcards. ERROR_FILE_NOT_FOUND when nothing matches.
HANDLE FindFirstFileW(LPCWSTR lpFileName, LPWIN32_FIND_DATAW lpFindFileData);
// The next entry; ERROR_NO_MORE_FILES after the last.
BOOL FindNextFileW(HANDLE hFindFile, LPWIN32_FIND_DATAW lpFindFileData);
BOOL FindClose(HANDLE hFindFile);

// ERROR_ALREADY_EXISTS when the name is taken, ERROR_PATH_NOT_FOUND when
// the parent is missing.
BOOL CreateDirectoryW(LPCWSTR lpPathName,
                      LPSECURITY_ATTRIBUTES lpSecurityAttributes);

// Removes an empty directory, or a link to one; ERROR_DIR_NOT_EMPTY,
// ERROR_DIRECTORY for a file, ERROR_ACCESS_DENIED when read-only,
// ERROR_SHARING_VIOLATION when a handle is open on it without delete
// sharing.
BOOL RemoveDirectoryW(LPCWSTR lpPathName);

// Removes a file or a link; ERROR_ACCESS_DENIED for a directory or a
// read-only file, ERROR_SHARING_VIOLATION when a handle is open on it
// without delete sharing.
BOOL DeleteFileW(LPCWSTR lpFileName);

// The path of the file open on `hFile`, links resolved, as
// "\\?\C:\dir\name" (only the default flags, 0, are served). Returns its
// length; when it and its NUL do not fit in `cchFilePath` characters,
// writes nothing and returns the size needed. ERROR_PATH_NOT_FOUND when no
// drive holds the file.
DWORD GetFinalPathNameByHandleW(HANDLE hFile, LPWSTR lpszFilePath,
                                DWORD cchFilePath, DWORD dwFlags);

// The temporary directory (TMPDIR, else /tmp) as a Windows path with a
// final backslash. Returns its length; when it and its NUL do not fit in
// `nBufferLength` characters, writes nothing and returns the size needed.
DWORD GetTempPathW(DWORD nBufferLength, LPWSTR lpBuffer);

#endif  // PELKO_PLATFORM_WIN32_FILEAPI_H_
