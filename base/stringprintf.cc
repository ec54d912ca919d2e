#include "base/stringprintf.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace {

// Texts shorter than this are formatted once, on the stack.
constexpr int kStackBufferSize = 1024;

// strtoll into the signed 32-bit range, as a 32-bit `long` gives it.
std::int32_t Strtol32(const char* s, char** end_ptr, int base) {
  errno = 0;
  const long long value = std::strtoll(s, end_ptr, base);
  if (value > std::numeric_limits<std::int32_t>::max()) {
    errno = ERANGE;
    return std::numeric_limits<std::int32_t>::max();
  }
  if (value < std::numeric_limits<std::int32_t>::min()) {
    errno = ERANGE;
    return std::numeric_limits<std::int32_t>::min();
  }
  return static_cast<std::int32_t>(value);
}

// strtoul of a 32-bit `unsigned long`: the magnitude must fit in 32 bits,
// then a leading minus negates it modulo 2^32.
std::uint32_t Strtoul32(const char* s, char** end_ptr, int base) {
  char* end;
  errno = 0;
  const unsigned long long value = std::strtoull(s, &end, base);
  if (end_ptr != nullptr) *end_ptr = end;
  constexpr std::uint32_t kMax = std::numeric_limits<std::uint32_t>::max();
  if (errno == ERANGE) return kMax;
  const char* first = s;
  while (std::isspace(static_cast<unsigned char>(*first))) ++first;
  const bool negative = end != s && *first == '-';
  const unsigned long long magnitude = negative ? 0 - value : value;
  if (magnitude > kMax) {
    errno = ERANGE;
    return kMax;
  }
  const auto result = static_cast<std::uint32_t>(magnitude);
  return negative ? 0 - result : result;
}

// Runs a conversion that starts with errno at 0; keeps ERANGE at a limit,
// restores the caller's errno when the conversion set none.
template <typename T, typename Convert>
T ConvertKeepingErrno(Convert convert, T low, T high) {
  const int saved_errno = errno;
  const T value = convert();
  if ((value == low || value == high) && errno == ERANGE) return value;
  if (errno == 0) errno = saved_errno;
  return value;
}

}  // namespace

void StringAppendV(std::string* dst, const char* format, va_list ap) {
  char stack_buffer[kStackBufferSize];
  va_list copy;
  va_copy(copy, ap);
  int needed = std::vsnprintf(stack_buffer, sizeof(stack_buffer), format, copy);
  va_end(copy);
  if (needed >= 0 && needed < kStackBufferSize) {
    dst->append(stack_buffer, static_cast<std::size_t>(needed));
    return;
  }
  if (needed < 0) {
    va_copy(copy, ap);
    needed = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (needed < 0) return;
  }
  // Second pass straight into the string's own storage.
  const std::size_t old_size = dst->size();
  dst->resize(old_size + static_cast<std::size_t>(needed) + 1);
  va_copy(copy, ap);
  const int written =
      std::vsnprintf(dst->data() + old_size,
                     static_cast<std::size_t>(needed) + 1, format, copy);
  va_end(copy);
  dst->resize(written >= 0 && written <= needed
                  ? old_size + static_cast<std::size_t>(written)
                  : old_size);
}

void StringAppendF(std::string* dst, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  StringAppendV(dst, format, ap);
  va_end(ap);
}

std::string StringPrintf(const char* format, ...) {
  std::string result;
  va_list ap;
  va_start(ap, format);
  StringAppendV(&result, format, ap);
  va_end(ap);
  return result;
}

std::int32_t StrToInt32(const char* s, char** end_ptr, int base) {
  return ConvertKeepingErrno<std::int32_t>(
      [&] { return Strtol32(s, end_ptr, base); },
      std::numeric_limits<std::int32_t>::min(),
      std::numeric_limits<std::int32_t>::max());
}

std::uint32_t StrToUint32(const char* s, char** end_ptr, int base) {
  return ConvertKeepingErrno<std::uint32_t>(
      [&] { return Strtoul32(s, end_ptr, base); },
      std::numeric_limits<std::uint32_t>::max(),
      std::numeric_limits<std::uint32_t>::max());
}
