// The logging flags' texts from outside: a boolean environment value and a
// log_backtrace_at value. The first byte picks which; the rest is the text
// (up to its first NUL, as environment and flag texts end there).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "absl/flags/flag.h"
#include "absl/flags/marshalling.h"
#include "absl/strings/numbers.h"
#include "base/log_message.h"
#include "base/logging_flags.h"

namespace {

constexpr char kVariable[] = "PELKO_FUZZ_LOGGING_BOOLEAN";

void CheckBoolFromEnv(const std::string& text) {
  setenv(kVariable, text.c_str(), 1);
  bool parsed = false;
  std::string error;
  const bool is_boolean = absl::ParseFlag(text, &parsed, &error);
  // A boolean gives its value whatever the default; anything else the
  // default.
  for (const bool default_value : {false, true}) {
    const bool expected = is_boolean ? parsed : default_value;
    if (base::BoolFromEnv(kVariable, default_value) != expected) std::abort();
  }
}

void CheckBacktraceAt(const std::string& text) {
  absl::SetFlag(&FLAGS_log_backtrace_at, text);
  const std::uint64_t target = base::internal::BacktraceAtTarget();
  const std::size_t colon = text.rfind(':');
  int line = 0;
  const bool well_formed = colon != std::string::npos &&
                           absl::SimpleAtoi(text.substr(colon + 1), &line);
  const std::uint64_t expected =
      well_formed ? base::BacktraceAtHash(text.substr(0, colon), line) : 0;
  if (target != expected) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  if (size == 0) return 0;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::string until_nul = text.substr(0, text.find('\0'));
  if (data[0] % 2 == 0) {
    CheckBoolFromEnv(until_nul);
  } else {
    CheckBacktraceAt(until_nul);
  }
  return 0;
}
