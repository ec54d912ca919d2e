#include "base/errno_text.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace base {
namespace {

// Asks the C library, whose GNU strerror_r may return a static text instead
// of filling the buffer.
std::string ComputeErrnoText(int number) {
  const int saved_errno = errno;
  char buffer[100] = {};
  const char* text = strerror_r(number, buffer, sizeof(buffer) - 1);
  std::string result = text != nullptr ? text : "";
  if (result.empty() || result == "Unknown error") {
    std::snprintf(buffer, sizeof(buffer), "Unknown error %d", number);
    result = buffer;
  }
  errno = saved_errno;
  return result;
}

// The texts of the common numbers, computed once.
constexpr int kTabulatedNumbers = 135;

const std::array<std::string, kTabulatedNumbers>& TabulatedTexts() {
  static const auto* const texts = [] {
    auto* table = new std::array<std::string, kTabulatedNumbers>;
    for (int number = 0; number < kTabulatedNumbers; ++number) {
      (*table)[number] = ComputeErrnoText(number);
    }
    return table;
  }();
  return *texts;
}

}  // namespace

std::string ErrnoText(int number) {
  if (number >= 0 && number < kTabulatedNumbers) {
    return TabulatedTexts()[number];
  }
  return ComputeErrnoText(number);
}

}  // namespace base
