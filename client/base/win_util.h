#ifndef PELKO_CLIENT_BASE_WIN_UTIL_H_
#define PELKO_CLIENT_BASE_WIN_UTIL_H_

// Win32 error codes as status codes, statuses as kernel status codes for a
// file-system front end, and the system's text of a Win32 error.

#include <cstdint>
#include <string>

#include "apps/haldo/dataservice/proto/status.pb.h"

namespace pelko {

// The status of a failure with Win32 code `error` (as GetLastError gives
// it); 0 is SUCCESS. A code outside the table logs an INFO line naming it in
// hexadecimal and gives GENERIC_ERROR.
haldo::ds::Status ConvertWin32ErrorToStatus(std::uint32_t error);

// A Win32 code as log lines write it: "0x" and upper-case hexadecimal
// digits without leading zeros (1450 gives "0x5AA").
std::string Win32ErrorCodeText(std::uint32_t error);

// The NTSTATUS that stands for `status`; STATUS_NOT_IMPLEMENTED
// (0xC0000002) for a status without one.
std::uint32_t ConvertStatusToNtStatus(haldo::ds::Status status);

// "<code>: <system text>" with the text's own trailing line break, e.g.
// "2: The system cannot find the file specified.\r\n"; the decimal code
// alone when the system has no text for it.
std::string GetWin32ErrorMessage(std::uint32_t error);

}  // namespace pelko

#endif  // PELKO_CLIENT_BASE_WIN_UTIL_H_
