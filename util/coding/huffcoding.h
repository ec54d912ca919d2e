#ifndef PELKO_UTIL_CODING_HUFFCODING_H_
#define PELKO_UTIL_CODING_HUFFCODING_H_

// Length-limited Huffman code tables: code lengths from symbol
// frequencies, canonical code words for least-significant-bit-first output
// through BitEncoder, and a checksummed binary form of a lengths table.
//
// The binary form (little-endian), n + 12 bytes:
//   0x7AF663FB | n | n length bytes, symbol 0 first | checksum of the rest
//
// Violated preconditions end the process; corrupt serialised bytes are
// reported by ParseCodeLengths returning nothing.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// One value per symbol 0 .. num_symbols() - 1: either code lengths or code
// words. A code word holds its length L in bits 27 to 31 and its L bits,
// the first to be written in bit 0, in bits 0 to 26.
struct HuffmanTable {
  int32_t num_symbols() const { return static_cast<int32_t>(values.size()); }

  std::vector<int32_t> values;
};

inline constexpr uint32_t kHuffmanMagicNumber = 0x7AF663FB;
// The longest code a table may hold.
inline constexpr int kMaxHuffmanCodeLength = 27;

// Code lengths of at most `max_length` (0 to 27, with N <= 2^max_length)
// for the N frequencies; zero and negative frequencies weigh as 1. When the
// limit is not met, frequencies are halved until it is. A single symbol
// gets length 1.
HuffmanTable ComputeCodeLengths(const int32_t* freq, int32_t N, int max_length);

struct SymbolCount {
  int32_t symbol;
  int32_t count;
};

// As ComputeCodeLengths over `num_symbols` frequencies given as pairs (a
// later pair for a symbol replaces an earlier one; symbols without a pair
// weigh 1). Every symbol must lie in 0 .. num_symbols - 1.
HuffmanTable ComputeCodeLengthsFromCounts(const SymbolCount* counts,
                                          size_t num_counts,
                                          int32_t num_symbols, int max_length);

// Replaces the values of `codes` with the canonical code word of every
// symbol of `lengths` (lengths 0 to 27; a symbol of length 0 gets no code,
// the entry 0). Codes of one length are given in decreasing value by
// increasing symbol. `codes` may be `&lengths`.
void AssignCanonicalCodes(const HuffmanTable& lengths, HuffmanTable* codes);

// Appends the binary form of a lengths table to `out`.
void SerializeCodeLengths(const HuffmanTable& lengths,
                          std::vector<uint8_t>* out);

// Parses a lengths table from the start of the `avail` bytes at `data`;
// `*consumed` gets the bytes it took. Nothing on bad magic, a count beyond
// the bytes, a length above 27 or a wrong checksum.
std::optional<HuffmanTable> ParseCodeLengths(const void* data, size_t avail,
                                             size_t* consumed);

// Writes "Table <name>:" and a line per symbol to standard output.
void PrintCodeLengths(const HuffmanTable& lengths, const char* name);

#endif  // PELKO_UTIL_CODING_HUFFCODING_H_
