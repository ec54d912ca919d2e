// Flag texts from outside, as a flag file holds them. A line naming flagfile
// would read files (and end the process when one is missing): it is defused.
// Command lines are not fuzzed here: the flag library ends the process on
// any value it refuses.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "absl/flags/reflection.h"
#include "absl/strings/str_replace.h"
#include "base/commandlineflags.h"
#include "base/flag_text.h"

namespace {

std::int32_t FLAGS_fuzz_int32 = 0;
std::int32_t FLAGS_deffuzz_int32 = 0;
bool FLAGS_fuzz_bool = false;
bool FLAGS_deffuzz_bool = false;
std::string FLAGS_fuzz_string;
std::string FLAGS_deffuzz_string;

bool Even(const char*, std::int32_t value) { return value % 2 == 0; }

[[maybe_unused]] const bool registered = [] {
  base::RegisterCommandLineV1Flag(base::V1FlagRegisterer(), "fuzz_int32",
                                  "int32", "", "fuzz/flag_text",
                                  &FLAGS_fuzz_int32, &FLAGS_deffuzz_int32);
  base::RegisterCommandLineV1Flag(base::V1FlagRegisterer(), "fuzz_bool", "bool",
                                  "", "fuzz/flag_text", &FLAGS_fuzz_bool,
                                  &FLAGS_deffuzz_bool);
  base::RegisterCommandLineV1Flag(base::V1FlagRegisterer(), "fuzz_string",
                                  "string", "", "fuzz/flag_text",
                                  &FLAGS_fuzz_string, &FLAGS_deffuzz_string);
  base::RegisterValidateFunction(&FLAGS_fuzz_int32, &Even);
  return true;
}();

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  absl::FlagSaver saver;
  const std::string text = absl::StrReplaceAll(
      std::string(reinterpret_cast<const char*>(data), size),
      {{"flagfile", "flagfilX"}});
  const std::int32_t before = FLAGS_fuzz_int32;
  // All or nothing: a refused text leaves no trace.
  if (!base::ReadFlagsFromText(text, "", false) && FLAGS_fuzz_int32 != before) {
    std::abort();
  }
  if (FLAGS_fuzz_int32 % 2 != 0) std::abort();  // the validator held
  return 0;
}
