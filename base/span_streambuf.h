#ifndef PELKO_BASE_SPAN_STREAMBUF_H_
#define PELKO_BASE_SPAN_STREAMBUF_H_

#include <cstddef>
#include <streambuf>
#include <string_view>

namespace base {

// A stream buffer over a fixed span of bytes. A bulk write keeps what still
// fits and reports that count, so a stream over it fails at the first write
// that does not fit whole and ignores every later one; nothing ever grows.
class SpanStreambuf : public std::streambuf {
 public:
  SpanStreambuf(char* begin, std::size_t size) { setp(begin, begin + size); }
  SpanStreambuf(const SpanStreambuf&) = delete;
  SpanStreambuf& operator=(const SpanStreambuf&) = delete;
  ~SpanStreambuf() override = default;

  // The bytes written so far.
  std::string_view written() const {
    return std::string_view(pbase(),
                            static_cast<std::size_t>(pptr() - pbase()));
  }

 protected:
  std::streamsize xsputn(const char* bytes, std::streamsize count) override;
};

}  // namespace base

#endif  // PELKO_BASE_SPAN_STREAMBUF_H_
