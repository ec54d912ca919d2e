#ifndef PELKO_BASE_FLAGS_FROM_ENVIRONMENT_H_
#define PELKO_BASE_FLAGS_FROM_ENVIRONMENT_H_

// Typed values straight from environment variables, read with the flag
// library's text conversion ("0x1f" is 31, "yes" is true). An unset variable
// gives the default; a value that does not convert is reported ("ERROR:
// error parsing env variable ...") and ends the process with status 1.

#include <cstdint>

namespace base {

bool BoolFromEnvironment(const char* variable, bool default_value);
std::int32_t Int32FromEnvironment(const char* variable,
                                  std::int32_t default_value);
std::int64_t Int64FromEnvironment(const char* variable,
                                  std::int64_t default_value);
std::uint64_t Uint64FromEnvironment(const char* variable,
                                    std::uint64_t default_value);
double DoubleFromEnvironment(const char* variable, double default_value);
// The value as the environment holds it; never fails.
const char* StringFromEnvironment(const char* variable,
                                  const char* default_value);

}  // namespace base

#endif  // PELKO_BASE_FLAGS_FROM_ENVIRONMENT_H_
