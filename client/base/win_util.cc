/*
 * Translates between Win32 error codes, the data service's Status values and NTSTATUS codes, and
 * renders a Win32 code as hexadecimal or as system message text. ConvertWin32ErrorToStatus and
 * ConvertStatusToNtStatus are separate switch tables and are not inverses of each other. In both,
 * several inputs share one output, and any unlisted input falls to GENERIC_ERROR or
 * kStatusNotImplemented. The unknown-code branch logs through Win32ErrorCodeText, and the only
 * shared state is the constants in the anonymous namespace.
 */
#include "client/base/win_util.h"

#include "absl/strings/str_cat.h"
#include "absl/strings/str_format.h"
#include "client/base/logging.h"
#include "client/base/wide_conversions.h"
#include "platform/win32/winbase.h"
#include "platform/win32/winerror.h"

namespace pelko {
namespace {

// NTSTATUS results of ConvertStatusToNtStatus. kStatusSuccess is the only non-error value; each of
// the others has its top two bits set, which is the NTSTATUS error severity.
constexpr std::uint32_t kStatusSuccess = 0;
constexpr std::uint32_t kStatusNotImplemented = 0xC0000002;
constexpr std::uint32_t kStatusInvalidParameter = 0xC000000D;
constexpr std::uint32_t kStatusAccessDenied = 0xC0000022;
constexpr std::uint32_t kStatusObjectNameNotFound = 0xC0000034;
constexpr std::uint32_t kStatusObjectNameCollision = 0xC0000035;
constexpr std::uint32_t kStatusSharingViolation = 0xC0000043;
constexpr std::uint32_t kStatusPrivilegeNotHeld = 0xC0000061;
constexpr std::uint32_t kStatusDiskFull = 0xC000007F;
constexpr std::uint32_t kStatusNotADirectory = 0xC0000103;
constexpr std::uint32_t kStatusIoTimeout = 0xC00000B5;
constexpr std::uint32_t kStatusServerUnavailable = 0xC0000466;

// A fixed language id is passed to FormatMessageW, so the message text does not follow the user's
// locale.
constexpr DWORD kEnglishUnitedStates = 0x409;
// Buffer size in UTF-16 units. A message that does not fit makes FormatMessageW return 0, and the
// result is then the code alone.
constexpr DWORD kMessageBufferSize = 4096;

}  // namespace

// Several Win32 codes collapse into one status: file and path not found, both disk-full codes, and
// both already-exists codes. The original code therefore cannot be recovered from the result.
haldo::ds::Status ConvertWin32ErrorToStatus(std::uint32_t error) {
  switch (error) {
    case ERROR_SUCCESS:
      return haldo::ds::SUCCESS;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return haldo::ds::UNAVAILABLE_RESOURCE;
    case ERROR_ACCESS_DENIED:
      return haldo::ds::AUTH_ERROR;
    case ERROR_WRITE_PROTECT:
      return haldo::ds::CANT_WRITE_ON_READ_ONLY_MODE;
    case ERROR_NOT_READY:
      return haldo::ds::TEMPORARILY_UNAVAILABLE;
    case ERROR_SHARING_VIOLATION:
      return haldo::ds::FILE_SHARING_VIOLATION_ERROR;
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_FULL:
      return haldo::ds::DISK_FULL;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return haldo::ds::FILE_EXISTS;
    case ERROR_INVALID_PARAMETER:
      return haldo::ds::INVALID_ARGUMENT;
    case ERROR_CALL_NOT_IMPLEMENTED:
      return haldo::ds::UNSUPPORTED;
    case ERROR_INVALID_NAME:
      return haldo::ds::INVALID_LOCAL_TITLE;
    // Any unmapped code is logged at INFO in hexadecimal and reported as GENERIC_ERROR; for
    // example, 1450 logs 0x5AA.
    default:
      PELKO_LOG(INFO) << "Returning GENERIC_ERROR for unknown Windows Error "
                      << Win32ErrorCodeText(error);
      return haldo::ds::GENERIC_ERROR;
  }
}

// %X prints the unsigned value in upper-case hexadecimal without padding: 1 gives 0x1, and
// 0xFFFFFFFF stays 0xFFFFFFFF.
std::string Win32ErrorCodeText(std::uint32_t error) {
  return absl::StrFormat("0x%X", error);
}

// Both success statuses give kStatusSuccess. Every status without a case label, such as CANCELLED
// or GENERIC_ERROR, gives kStatusNotImplemented.
std::uint32_t ConvertStatusToNtStatus(haldo::ds::Status status) {
  switch (status) {
    case haldo::ds::SUCCESS:
    case haldo::ds::OPTIMISTIC_SUCCESS:
      return kStatusSuccess;
    case haldo::ds::UNAVAILABLE_WHILE_OFFLINE:
      return kStatusIoTimeout;
    case haldo::ds::AUTH_ERROR:
    case haldo::ds::NO_PERMISSION_TO_CREATE_FILE:
      return kStatusAccessDenied;
    case haldo::ds::TEMPORARILY_UNAVAILABLE:
      return kStatusServerUnavailable;
    case haldo::ds::UNAVAILABLE_RESOURCE:
      return kStatusObjectNameNotFound;
    case haldo::ds::INVALID_ARGUMENT:
    case haldo::ds::INVALID_LOCAL_TITLE:
      return kStatusInvalidParameter;
    case haldo::ds::FILE_EXISTS:
      return kStatusObjectNameCollision;
    // These four share kStatusPrivilegeNotHeld, while AUTH_ERROR and NO_PERMISSION_TO_CREATE_FILE
    // take kStatusAccessDenied.
    case haldo::ds::PERMISSION_DENIED:
    case haldo::ds::CANT_MOVE_UNOWNED_ITEM_INTO_TJ:
    case haldo::ds::CANT_MOVE_FOLDER_INTO_TJ:
    case haldo::ds::CANT_WRITE_ON_READ_ONLY_MODE:
      return kStatusPrivilegeNotHeld;
    case haldo::ds::DISK_FULL:
    case haldo::ds::DISK_FREE_SPACE_TOO_LOW:
      return kStatusDiskFull;
    case haldo::ds::FILE_IS_NOT_A_DIRECTORY:
      return kStatusNotADirectory;
    case haldo::ds::FILE_SHARING_VIOLATION_ERROR:
      return kStatusSharingViolation;
    default:
      return kStatusNotImplemented;
  }
}

std::string GetWin32ErrorMessage(std::uint32_t error) {
  // The string is zero-filled to kMessageBufferSize so that data() is writable for the whole count
  // handed to FormatMessageW.
  std::u16string buffer(kMessageBufferSize, u'\0');
  // FORMAT_MESSAGE_IGNORE_INSERTS leaves any insert placeholders in the system text as they are,
  // since no arguments are passed. The returned length counts the UTF-16 units written without the
  // terminator, and it is 0 on failure.
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      error, kEnglishUnitedStates, buffer.data(), kMessageBufferSize, nullptr);
  // The decimal code always leads, so a failed lookup or a failed conversion still yields a usable
  // string; for example, 1450 gives "1450".
  std::string message = absl::StrCat(error);
  std::string text;
  // Only the first `length` units are narrowed. If Narrow fails, nothing is appended and the code
  // stands alone. The appended system text keeps its own trailing line break.
  if (length != 0 &&
      Narrow(std::u16string_view(buffer.data(), length), &text)) {
    absl::StrAppend(&message, ": ", text);
  }
  return message;
}

}  // namespace pelko
