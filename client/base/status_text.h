#ifndef PELKO_CLIENT_BASE_STATUS_TEXT_H_
#define PELKO_CLIENT_BASE_STATUS_TEXT_H_

#include <string>

namespace pelko {

// The one text form of a status in log lines and messages: "Status::"
// followed by the value's name, e.g. "Status::GENERIC_ERROR". A number that
// names no value gives "Status::" alone.
std::string StatusText(int status);

}  // namespace pelko

#endif  // PELKO_CLIENT_BASE_STATUS_TEXT_H_
