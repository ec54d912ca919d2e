#ifndef PELKO_CLIENT_BASE_POSIX_UTIL_H_
#define PELKO_CLIENT_BASE_POSIX_UTIL_H_

// C run-time error numbers as status codes, and back. The tables are keyed by
// the errno names, so they hold whatever numbers this run time gives them.

#include <cstdint>
#include <string>

#include "apps/haldo/dataservice/proto/status.pb.h"

namespace pelko {

// The status of a failure with errno `error`; 0 is SUCCESS. A number outside
// the table logs an INFO line and gives GENERIC_ERROR.
haldo::ds::Status ConvertErrnoToStatus(std::int32_t error);

// The readable text of an error number: always empty on this platform.
std::string GetErrnoMessage(std::int32_t error);

// The errno that stands for `status`; EIO for a status without one. Not the
// inverse of ConvertErrnoToStatus: FILE_EXISTS, for one, gives EIO.
std::int32_t ConvertStatusToErrno(haldo::ds::Status status);

}  // namespace pelko

#endif  // PELKO_CLIENT_BASE_POSIX_UTIL_H_
