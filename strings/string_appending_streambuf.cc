/*
 * Appends every byte written through the stream buffer to the target string; since no put area is
 * set, single bytes arrive through overflow and runs through xsputn.
 */
#include "strings/string_appending_streambuf.h"

StringAppendingStreambuf::int_type StringAppendingStreambuf::overflow(
    int_type c) {
  if (!traits_type::eq_int_type(c, traits_type::eof())) {
    target_->push_back(traits_type::to_char_type(c));
  }
  return 1;
}

std::streamsize StringAppendingStreambuf::xsputn(const char* bytes,
                                                 std::streamsize count) {
  target_->append(bytes, static_cast<std::size_t>(count));
  return count;
}
