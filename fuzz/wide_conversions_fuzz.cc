// Narrow and Widen over arbitrary bytes and units: a conversion succeeds
// exactly when the input is well formed, a failure leaves the output alone,
// and what converts converts back to the input.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "client/base/wide_conversions.h"
#include "platform/win32/wide_text.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::u16string wide = u"untouched";
  const bool widened = pelko::Widen(bytes, &wide);
  Check(widened == pelko::win32::ExactWideFromUtf8(bytes).has_value());
  if (widened) {
    std::string back;
    Check(pelko::Narrow(wide, &back) && back == bytes);
  } else {
    Check(wide == u"untouched");
  }

  // The same bytes read as UTF-16 units.
  std::u16string units(size / 2, u'\0');
  if (!units.empty()) std::memcpy(units.data(), data, units.size() * 2);
  std::string narrow = "untouched";
  const bool narrowed = pelko::Narrow(units, &narrow);
  Check(narrowed == pelko::win32::ExactUtf8FromWide(units).has_value());
  if (narrowed) {
    std::u16string back;
    Check(pelko::Widen(narrow, &back) && back == units);
  } else {
    Check(narrow == "untouched");
  }
  return 0;
}
