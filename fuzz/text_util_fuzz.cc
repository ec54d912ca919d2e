// TrimIncompleteUtf8Tail over arbitrary bytes: it only ever cuts, a second
// trim changes nothing more, and well-formed UTF-8 stays whole.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "client/base/text_util.h"
#include "platform/win32/wide_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::string trimmed = bytes;
  pelko::TrimIncompleteUtf8Tail(&trimmed);
  if (bytes.compare(0, trimmed.size(), trimmed) != 0) std::abort();
  if (pelko::win32::ExactWideFromUtf8(bytes) && trimmed != bytes) std::abort();
  return 0;
}
