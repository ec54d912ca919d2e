// ParseHexColor over arbitrary text: whatever parses in the colour range
// formats back to an equal value.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "client/base/hex_color.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::int64_t value = 0;
  if (!pelko::ParseHexColor(text.c_str(), &value)) return 0;
  const std::string formatted = pelko::FormatHexColor(value);
  if (value >= 0 && value < (1 << 24)) {
    std::int64_t again = -1;
    if (formatted.size() != 7 ||
        !pelko::ParseHexColor(formatted.c_str(), &again) || again != value) {
      std::abort();
    }
  } else if (!formatted.empty()) {
    std::abort();
  }
  return 0;
}
