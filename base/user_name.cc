/*
 * Reads the process's account name through an injected query function, so tests can replace the
 * system call. The real entry passes GetUserNameA.
 */
#include "base/user_name.h"

#include "base/logging.h"
#include "platform/win32/account.h"

namespace base {
namespace {

constexpr char kFile[] = "user_name";
constexpr unsigned int kBufferSize = 256;

}  // namespace

std::string UserName() { return internal::UserNameFrom(&GetUserNameA); }

namespace internal {

std::string UserNameFrom(GetUserNameFunction get_user_name) {
  char buffer[kBufferSize] = {};
  // `size` is in/out: it tells the query the buffer's capacity of 256 bytes.
  unsigned int size = kBufferSize;
  if (!get_user_name(buffer, &size)) {
    BASE_RAW_LOG(kFile, WARNING, "UserName(), name too long");
    // Any failed query yields an empty name after the warning.
    return std::string();
  }
  return std::string(buffer);
}

}  // namespace internal
}  // namespace base
