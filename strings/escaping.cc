#include "strings/escaping.h"

#include <cstring>

#include "base/logging.h"
#include "strings/internal/ascii.h"

namespace {

using strings_internal::HexDigitValue;

// The file name given to each log and check call in this file.
constexpr char kFile[] = "strings/escaping";

constexpr std::size_t kNotFound = std::string_view::npos;

bool IsOctalDigit(char c) { return c >= '0' && c <= '7'; }

template <typename IsEscaped>
void BackslashEscapeWhere(std::string_view src, IsEscaped is_escaped,
                          std::string* dest) {
  // Bytes from run_start up to the current escaped byte go out in one append. For "a,b" with ','
  // the first append copies "a" and a backslash follows; the ',' then goes out with the next run,
  // ",b".
  std::size_t run_start = 0;
  for (std::size_t i = 0; i < src.size(); ++i) {
    if (!is_escaped(src[i])) continue;
    dest->append(src.data() + run_start, i - run_start);
    dest->push_back('\\');
    run_start = i;  // the byte itself starts the next run
  }
  // The final run holds everything after the last escaped byte, or the whole of src when none is
  // escaped; an empty src appends nothing.
  dest->append(src.data() + run_start, src.size() - run_start);
}

template <typename IsEscaped>
void BackslashUnescapeWhere(std::string_view src, IsEscaped is_escaped,
                            std::string* dest) {
  // Set while the previous byte was a backslash that has been neither written nor dropped yet.
  bool after_backslash = false;
  for (char c : src) {
    if (!after_backslash) {
      if (c == '\\') {
        after_backslash = true;
      } else {
        dest->push_back(c);
      }
    } else if (is_escaped(c)) {
      dest->push_back(c);
      after_backslash = false;
    } else {
      // The pending backslash is kept. A second backslash is written as that kept one and then
      // stays pending itself, so in a run of backslashes only the last can pair with the next
      // byte: \\, with ',' gives \, .
      dest->push_back('\\');
      if (c != '\\') {
        dest->push_back(c);
        after_backslash = false;
      }
    }
  }
  // A backslash still pending at the end has nothing to pair with and is written as is.
  if (after_backslash) dest->push_back('\\');
}

// Both forms of FindFirstUnescaped, given which bytes are sought.
template <typename IsSought>
std::size_t FindFirstUnescapedWhere(std::string_view src, IsSought is_sought) {
  // When the backslash is not sought it can never be the answer, so it only skips the byte after
  // it. A backslash at the very end skips past the end, and the loop stops.
  if (!is_sought('\\')) {
    // A backslash escapes exactly the byte after it.
    for (std::size_t i = 0; i < src.size(); ++i) {
      if (src[i] == '\\') {
        ++i;
      } else if (is_sought(src[i])) {
        return i;
      }
    }
    return kNotFound;
  }
  // The backslash is sought too: backslashes pair with an escapable byte
  // (any sought byte); one that cannot pair is itself unescaped.
  for (std::size_t i = 0; i < src.size(); ++i) {
    if (src[i] == '\\') {
      // A trailing backslash, or one before a byte that is not sought, escapes nothing and is the
      // answer. For backslash, backslash, backslash, x with '\\', the first pair is skipped and 2
      // is returned.
      if (i + 1 == src.size() || !is_sought(src[i + 1])) return i;
      ++i;
    } else if (is_sought(src[i])) {
      return i;
    }
  }
  return kNotFound;
}

// Writes `value`, read from the octal or hex escape [escape, escape_end)
// after a backslash, as one byte at `out`, or logs that it takes more than 8
// bits. Returns the number of bytes written.
std::size_t WriteByteEscape(char* out, unsigned value, const char* escape,
                            const char* escape_end) {
  // Octal values reach at most 0777 and hex values are held at most at 0xFFF, so anything above
  // 0xFF is reported with the whole escape text, and nothing is written.
  if (value > 0xFF) {
    const std::string_view shown(escape,
                                 static_cast<std::size_t>(escape_end - escape));
    BASE_LOG(kFile, ERROR) << "Value of \\" << shown << " exceeds 8 bits";
    return 0;
  }
  *out = static_cast<char>(value);
  return 1;
}

// Decodes [src, end) into `dest`, which may be `src` itself: no escape
// writes more bytes than it reads. Returns the number of bytes written.
std::size_t UnescapeC(const char* src, const char* end, char* dest) {
  // Kept only to quote the whole text in the trailing-backslash message.
  const char* const source = src;
  char* out = dest;
  // Copying the bytes before the first backslash onto themselves would change nothing, so they are
  // skipped. With no backslash at all, the whole text is skipped and its length is returned.
  if (out == src) {
    // In place, the bytes before the first backslash stay where they are.
    const auto* backslash = static_cast<const char*>(
        std::memchr(src, '\\', static_cast<std::size_t>(end - src)));
    const auto skipped = (backslash != nullptr ? backslash : end) - src;
    src += skipped;
    out += skipped;
  }
  while (src < end) {
    if (*src != '\\') {
      *out++ = *src++;
      continue;
    }

    // escape points just after the backslash, so messages quote the escape without it and print
    // their own backslash.
    const char* const escape = ++src;  // the byte after the backslash
    if (src == end) {
      BASE_LOG(kFile, ERROR)
          << "String cannot end with \\: "
          << std::string_view(source, static_cast<std::size_t>(end - source));
      // src is already at end, so this leaves the loop and keeps what was decoded so far.
      break;
    }
    const char c = *src++;
    switch (c) {
      case 'a':
        *out++ = '\a';
        break;
      case 'b':
        *out++ = '\b';
        break;
      case 'f':
        *out++ = '\f';
        break;
      case 'n':
        *out++ = '\n';
        break;
      case 'r':
        *out++ = '\r';
        break;
      case 't':
        *out++ = '\t';
        break;
      case 'v':
        *out++ = '\v';
        break;
      case '\\':
      case '\'':
      case '"':
      case '?':
        *out++ = c;
        break;
      case '0':
      case '1':
      case '2':
      case '3':
      case '4':
      case '5':
      case '6':
      case '7': {
        // Up to two more octal digits follow the first, and a fourth is ordinary text. \1234 reads
        // 0123 = 83, written as 'S', and then copies '4'.
        unsigned value = static_cast<unsigned>(c - '0');
        for (int digits = 1; digits < 3 && src < end && IsOctalDigit(*src);
             ++digits) {
          value = value * 8 + static_cast<unsigned>(*src++ - '0');
        }
        out += WriteByteEscape(out, value, escape, src);
        break;
      }
      case 'x':
      case 'X': {
        // A \x at the very end writes nothing.
        if (src == end) {
          BASE_LOG(kFile, ERROR) << "String cannot end with \\x";
          break;
        }
        if (HexDigitValue(*src) < 0) {
          // The offending byte is decoded as usual after the message.
          BASE_LOG(kFile, ERROR)
              << "\\x cannot be followed by a non-hex digit: \\" << c << *src;
          break;
        }
        // Every digit belongs to the escape; once too large, the value
        // stops growing so that it cannot wrap back into range.
        unsigned value = 0;
        for (int digit; src < end && (digit = HexDigitValue(*src)) >= 0;
             ++src) {
          // For \x10000000041 the value reaches 0x100 after three digits and stays there while the
          // other eight are read. One error then covers the whole run, and nothing is written.
          if (value <= 0xFF) value = value * 16 + static_cast<unsigned>(digit);
        }
        out += WriteByteEscape(out, value, escape, src);
        break;
      }
      case 'u':
      case 'U': {
        const int length = c == 'u' ? 4 : 8;
        std::uint32_t code_point = 0;
        int digits = 0;
        bool above_limit = false;
        for (int digit; digits < length && src < end &&
                        (digit = HexDigitValue(*src)) >= 0;) {
          code_point = code_point * 16 + static_cast<std::uint32_t>(digit);
          ++src;
          // Four digits cannot pass 0xFFFF, so the limit is checked only from the fifth digit on,
          // and reading stops at the digit that crosses it. \UFFFFFFFF stops after six digits at
          // 0xFFFFFF, and its last two F are then copied as text.
          if (++digits > 4 && code_point > 0x10FFFF) {
            above_limit = true;
            break;
          }
        }
        const std::string_view shown(escape,
                                     static_cast<std::size_t>(src - escape));
        if (above_limit) {
          BASE_LOG(kFile, ERROR)
              << "Value of \\" << shown << " exceeds Unicode limit (0x10FFFF)";
        } else if (digits < length && c == 'u') {
          BASE_LOG(kFile, ERROR)
              << "\\u must be followed by 4 hex digits: \\" << shown;
        } else if (digits < length) {
          BASE_LOG(kFile, ERROR)
              << "\\U must be followed by 8 hex digits: \\" << shown;
        } else if (code_point >= 0xD800 && code_point <= 0xDFFF) {
          BASE_LOG(kFile, ERROR)
              << "surrogate character (0xD800-DFFF): \\" << shown;
        } else {
          // Reached only with a full-length value at most 0x10FFFF that is not a surrogate.
          out += EncodeUtf8Char(out, code_point);
        }
        break;
      }
      default:
        // The unknown byte is dropped along with its backslash, and decoding resumes at the next
        // byte.
        BASE_LOG(kFile, ERROR) << "Unknown escape sequence: \\" << c;
        break;
    }
  }
  return static_cast<std::size_t>(out - dest);
}

constexpr char kBase64Alphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The two characters of every 12-bit value.
struct Base64Pairs {
  char text[4096][2];
};

constexpr Base64Pairs MakeBase64Pairs() {
  Base64Pairs pairs{};
  // Entry v holds the alphabet character for v >> 6 and then the one for v & 0x3F: 0x616 gives 'Y'
  // (24) and 'W' (22).
  for (int value = 0; value < 4096; ++value) {
    pairs.text[value][0] = kBase64Alphabet[value >> 6];
    pairs.text[value][1] = kBase64Alphabet[value & 0x3F];
  }
  return pairs;
}

// Built during compilation, so the table needs no run-time setup.
constexpr Base64Pairs kBase64Pairs = MakeBase64Pairs();

}  // namespace

void BackslashEscape(std::string_view src, char c, std::string* dest) {
  BackslashEscapeWhere(
      src, [c](char b) { return b == c; }, dest);
}

void BackslashEscape(std::string_view src, const ByteSet& to_escape,
                     std::string* dest) {
  BackslashEscapeWhere(
      src, [&](char b) { return to_escape.Contains(b); }, dest);
}

void BackslashUnescape(std::string_view src, char c, std::string* dest) {
  BackslashUnescapeWhere(
      src, [c](char b) { return b == c; }, dest);
}

void BackslashUnescape(std::string_view src, const ByteSet& to_unescape,
                       std::string* dest) {
  BackslashUnescapeWhere(
      src, [&](char b) { return to_unescape.Contains(b); }, dest);
}

std::size_t FindFirstUnescaped(std::string_view src, char c) {
  return FindFirstUnescapedWhere(src, [c](char b) { return b == c; });
}

std::size_t FindFirstUnescaped(std::string_view src, const ByteSet& chars) {
  return FindFirstUnescapedWhere(src,
                                 [&](char b) { return chars.Contains(b); });
}

// The NUL goes at dest[written], and written is at most strlen(source), so in place the output
// fits the source's own buffer.
int CUnescapeToBuffer(const char* source, char* dest) {
  const std::size_t length = std::strlen(source);
  const std::size_t written = UnescapeC(source, source + length, dest);
  dest[written] = '\0';
  return static_cast<int>(written);
}

int CUnescapeString(const std::string& source, std::string* dest) {
  BASE_CHECK(kFile, dest);
  const std::size_t length = source.size();
  // When `dest` is `source`, the resize keeps the text and decoding runs in
  // place.
  dest->resize(length);
  const std::size_t written =
      UnescapeC(source.data(), source.data() + length, dest->data());
  // Trims the length-sized buffer to the bytes decoded. Decoding never writes more than length
  // bytes, so the first resize always leaves enough room.
  dest->resize(written);
  return static_cast<int>(written);
}

std::string CUnescape(const std::string& source) {
  std::string dest;
  CUnescapeString(source, &dest);
  return dest;
}

// The thresholds are the UTF-8 length ranges: below 0x80 one byte, below 0x800 two, up to 0xFFFF
// three, otherwise four.
int EncodeUtf8Char(char* buffer, std::uint32_t code_point) {
  if (code_point < 0x80) {
    buffer[0] = static_cast<char>(code_point);
    return 1;
  }
  if (code_point < 0x800) {
    // For 0xE9: 0xC0 | 3 gives 0xC3, then 0x80 | 0x29 gives 0xA9.
    buffer[0] = static_cast<char>(0xC0 | (code_point >> 6));
    buffer[1] = static_cast<char>(0x80 | (code_point & 0x3F));
    return 2;
  }
  if (code_point <= 0xFFFF) {
    buffer[0] = static_cast<char>(0xE0 | (code_point >> 12));
    buffer[1] = static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    buffer[2] = static_cast<char>(0x80 | (code_point & 0x3F));
    return 3;
  }
  // For 0x10FFFF, code_point >> 18 is 4, so the lead byte is 0xF4.
  buffer[0] = static_cast<char>(0xF0 | (code_point >> 18));
  buffer[1] = static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
  buffer[2] = static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
  buffer[3] = static_cast<char>(0x80 | (code_point & 0x3F));
  return 4;
}

void Base64EscapeUnpadded(std::string_view src, std::string* dest) {
  const std::size_t whole = src.size() / 3;
  const std::size_t rest = src.size() % 3;
  // Each full group of three bytes gives four characters, and a tail of one or two bytes gives two
  // or three: "abcd" gives 4 + 2 = 6. Every position is written afterwards, so earlier contents of
  // dest do not survive.
  dest->resize(whole * 4 + (rest == 0 ? 0 : rest + 1));
  // Read as unsigned char so bytes of 0x80 and above do not sign-extend in the shifts.
  const auto* in = reinterpret_cast<const unsigned char*>(src.data());
  char* out = dest->data();
  // Three bytes, 24 bits, make two 12-bit halves of two characters each.
  for (std::size_t i = 0; i < whole; ++i, in += 3, out += 4) {
    // For "abc" the bits are 0x616263, and the pairs for 0x616 and 0x263 give "YW" and "Jj".
    const std::uint32_t bits =
        (std::uint32_t{in[0]} << 16) | (std::uint32_t{in[1]} << 8) | in[2];
    std::memcpy(out, kBase64Pairs.text[bits >> 12], 2);
    std::memcpy(out + 2, kBase64Pairs.text[bits & 0xFFF], 2);
  }
  if (rest == 0) return;
  // Missing bytes count as zero, and only the characters that carry input bits are written: 'a'
  // gives 0x610000, then 'Y' and 'Q'.
  const std::uint32_t bits = (std::uint32_t{in[0]} << 16) |
                             (rest == 2 ? std::uint32_t{in[1]} << 8 : 0);
  out[0] = kBase64Alphabet[bits >> 18];
  out[1] = kBase64Alphabet[(bits >> 12) & 0x3F];
  if (rest == 2) out[2] = kBase64Alphabet[(bits >> 6) & 0x3F];
}
