/*
 * Reads typed settings from environment variables. Each typed function forwards to one template.
 * That template returns the default when the variable is unset and otherwise converts the text
 * with absl::ParseFlag. A failed conversion is reported as a fatal flag error and the process
 * exits with status 1. Strings skip conversion.
 */
#include "base/flags_from_environment.h"

#include <cstdlib>
#include <string>

#include "absl/flags/marshalling.h"
#include "base/flag_error.h"

namespace base {
namespace {

template <typename T>
T FromEnvironment(const char* variable, T default_value) {
  const char* text = std::getenv(variable);
  if (text == nullptr) return default_value;
  T value = default_value;
  std::string error;
  if (absl::ParseFlag(text, &value, &error)) return value;
  // When ParseFlag gives no reason, the message ends right after the quoted value, with no "; "
  // separator.
  ReportFlagError(
      kFatalError,
      "ERROR: error parsing env variable '%s' with value '%s'%s%s\n", variable,
      text, error.empty() ? "" : "; ", error.c_str());
  // Exiting here means a caller never gets the default back after a bad value.
  std::exit(1);
}

}  // namespace

bool BoolFromEnvironment(const char* variable, bool default_value) {
  return FromEnvironment(variable, default_value);
}

std::int32_t Int32FromEnvironment(const char* variable,
                                  std::int32_t default_value) {
  return FromEnvironment(variable, default_value);
}

std::int64_t Int64FromEnvironment(const char* variable,
                                  std::int64_t default_value) {
  return FromEnvironment(variable, default_value);
}

std::uint64_t Uint64FromEnvironment(const char* variable,
                                    std::uint64_t default_value) {
  return FromEnvironment(variable, default_value);
}

double DoubleFromEnvironment(const char* variable, double default_value) {
  return FromEnvironment(variable, default_value);
}

const char* StringFromEnvironment(const char* variable,
                                  const char* default_value) {
  const char* text = std::getenv(variable);
  // Returns the pointer that getenv gave, not a copy.
  return text == nullptr ? default_value : text;
}

}  // namespace base
