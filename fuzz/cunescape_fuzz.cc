// C-style unescaping of arbitrary bytes: decoding never grows the text, the
// whole-text and buffer forms agree up to the first NUL, and decoding in
// place gives what decoding into another buffer gives.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/fuzz_check.h"
#include "fuzz/quiet_base_logging.h"
#include "strings/escaping.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pelko::fuzzing::DropBaseLogMessages();
  const std::string source(reinterpret_cast<const char*>(data), size);

  const std::string decoded = CUnescape(source);
  PELKO_FUZZ_CHECK(decoded.size() <= source.size());

  const std::string c_source = source.substr(0, source.find('\0'));
  std::string buffer = c_source;
  buffer.push_back('\0');
  std::string copy(buffer.size(), 'x');
  const int in_place = CUnescapeToBuffer(buffer.data(), buffer.data());
  const int copied = CUnescapeToBuffer(c_source.c_str(), copy.data());
  PELKO_FUZZ_CHECK(in_place == copied);
  PELKO_FUZZ_CHECK(std::memcmp(buffer.data(), copy.data(), copied + 1) == 0);
  PELKO_FUZZ_CHECK(CUnescape(c_source) == std::string(copy.data(), copied));
  return 0;
}
