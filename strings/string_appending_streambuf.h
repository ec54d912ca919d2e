#ifndef PELKO_STRINGS_STRING_APPENDING_STREAMBUF_H_
#define PELKO_STRINGS_STRING_APPENDING_STREAMBUF_H_

// A stream buffer that appends what is written through it to a string:
//
//   std::string text;
//   StringAppendingStreambuf buffer(&text);
//   std::ostream(&buffer) << "n=" << 3;  // text is "n=3"

#include <streambuf>
#include <string>

class StringAppendingStreambuf : public std::streambuf {
 public:
  // `target` is not owned and must outlive the buffer.
  explicit StringAppendingStreambuf(std::string* target) : target_(target) {}

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* bytes, std::streamsize count) override;

 private:
  std::string* target_;
};

#endif  // PELKO_STRINGS_STRING_APPENDING_STREAMBUF_H_
