#ifndef PELKO_BASE_USER_NAME_H_
#define PELKO_BASE_USER_NAME_H_

#include <string>

namespace base {

// The name of the account the process runs as; empty, with a WARNING raw
// log line, when it cannot be read (or is longer than 255 characters).
std::string UserName();

namespace internal {

// The system's account-name query, for tests.
using GetUserNameFunction = int (*)(char* buffer, unsigned int* size);

std::string UserNameFrom(GetUserNameFunction get_user_name);

}  // namespace internal
}  // namespace base

#endif  // PELKO_BASE_USER_NAME_H_
