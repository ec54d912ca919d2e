/*
 * Maps between POSIX errno values and haldo::ds::Status codes in both directions. The maps are not
 * inverses. DELETED_RESOURCE folds into ENOENT, and DISK_FREE_SPACE_TOO_LOW into ENOSPC. EROFS
 * becomes CANT_WRITE_ON_READ_ONLY_MODE, yet EROFS comes back from NO_PERMISSION_TO_CREATE_FILE.
 */
#include "client/base/posix_util.h"

#include <cerrno>

#include "client/base/logging.h"

namespace pelko {

haldo::ds::Status ConvertErrnoToStatus(std::int32_t error) {
  switch (error) {
    case 0:
      return haldo::ds::SUCCESS;
    case EPERM:
      return haldo::ds::PERMISSION_DENIED;
    case ENOENT:
      return haldo::ds::UNAVAILABLE_RESOURCE;
    case EIO:
      return haldo::ds::FILE_IO_ERROR;
    case EACCES:
      return haldo::ds::AUTH_ERROR;
    case EEXIST:
      return haldo::ds::FILE_EXISTS;
    case ENOTDIR:
      return haldo::ds::FILE_IS_NOT_A_DIRECTORY;
    case EINVAL:
      return haldo::ds::INVALID_ARGUMENT;
    case EMFILE:
      return haldo::ds::TOO_MANY_OPEN_FILES;
    case ENOSPC:
      return haldo::ds::DISK_FULL;
    case EROFS:
      return haldo::ds::CANT_WRITE_ON_READ_ONLY_MODE;
    case ECANCELED:
      return haldo::ds::CANCELLED;
    case ENODATA:
      return haldo::ds::MISSING_ATTRIBUTE;
    case ENOTSUP:
      return haldo::ds::UNSUPPORTED;
    default:
      // An unlisted errno is logged at INFO with GetErrnoMessage's text. That text is an empty
      // string, so the line carries no description.
      PELKO_LOG(INFO) << "Returning GENERIC_ERROR for unknown Error "
                      << GetErrnoMessage(error);
      return haldo::ds::GENERIC_ERROR;
  }
}

std::string GetErrnoMessage(std::int32_t /*error*/) { return std::string(); }

std::int32_t ConvertStatusToErrno(haldo::ds::Status status) {
  switch (status) {
    case haldo::ds::SUCCESS:
      return 0;
    case haldo::ds::PERMISSION_DENIED:
      return EPERM;
    case haldo::ds::UNAVAILABLE_RESOURCE:
    case haldo::ds::DELETED_RESOURCE:
      return ENOENT;
    case haldo::ds::AUTH_ERROR:
      return EACCES;
    case haldo::ds::FILE_IS_NOT_A_DIRECTORY:
      return ENOTDIR;
    case haldo::ds::INVALID_ARGUMENT:
    case haldo::ds::INVALID_LOCAL_TITLE:
      return EINVAL;
    case haldo::ds::TOO_MANY_OPEN_FILES:
      return EMFILE;
    case haldo::ds::DISK_FULL:
    case haldo::ds::DISK_FREE_SPACE_TOO_LOW:
      return ENOSPC;
    case haldo::ds::NO_PERMISSION_TO_CREATE_FILE:
      return EROFS;
    case haldo::ds::CANCELLED:
      return ECANCELED;
    case haldo::ds::MISSING_ATTRIBUTE:
      return ENODATA;
    case haldo::ds::UNSUPPORTED:
    case haldo::ds::UNSUPPORTED_FOR_SPOTLIGHT:
      return ENOTSUP;
    // Any unlisted status becomes EIO, FILE_EXISTS and FILE_IO_ERROR among them. So EEXIST maps to
    // FILE_EXISTS and then back to EIO.
    default:
      return EIO;
  }
}

}  // namespace pelko
