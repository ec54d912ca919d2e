#ifndef PELKO_STRINGS_BYTESET_H_
#define PELKO_STRINGS_BYTESET_H_

// A set of byte values: 256 bits in four 64-bit words, byte b being bit
// b % 64 of word b / 64. Cheap to copy and to test; used to say which bytes
// escaping and splitting treat specially.

#include <cstdint>
#include <string_view>

class ByteSet {
 public:
  constexpr ByteSet() = default;
  // The set of the bytes of `members`.
  constexpr explicit ByteSet(std::string_view members) {
    for (char c : members) Add(static_cast<unsigned char>(c));
  }

  constexpr void Add(unsigned char b) {
    words_[b >> 6] |= std::uint64_t{1} << (b & 63);
  }

  constexpr bool Contains(unsigned char b) const {
    return (words_[b >> 6] >> (b & 63)) & 1;
  }
  constexpr bool Contains(char c) const {
    return Contains(static_cast<unsigned char>(c));
  }

 private:
  std::uint64_t words_[4] = {};
};

#endif  // PELKO_STRINGS_BYTESET_H_
