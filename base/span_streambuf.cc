/*
 * Bulk writes copy what fits between the put pointer and the span's end and return that count: 10
 * bytes written into 4 free bytes keep 4.
 */
#include "base/span_streambuf.h"

#include <algorithm>
#include <cstring>

namespace base {

std::streamsize SpanStreambuf::xsputn(const char* bytes,
                                      std::streamsize count) {
  const std::streamsize room = epptr() - pptr();
  const std::streamsize kept =
      std::max<std::streamsize>(0, std::min(count, room));
  if (kept > 0) {
    std::memcpy(pptr(), bytes, static_cast<std::size_t>(kept));
    pbump(static_cast<int>(kept));
  }
  return kept;
}

}  // namespace base
