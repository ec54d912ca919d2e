/*
 * Builds length-limited Huffman code lengths by repeatedly merging the two lightest subtrees. If
 * any depth would pass the limit, it starts over with every frequency halved once more. Canonical
 * code words follow from the lengths alone, so only a lengths table is stored.
 * SerializeCodeLengths frames that table with a magic number, a count and a checksum, and
 * ParseCodeLengths checks all three before returning a table.
 */
#include "util/coding/huffcoding.h"

#include <algorithm>
#include <cstdio>
#include <queue>

#include "base/logging.h"
#include "util/coding/bitcoding.h"
#include "util/coding/coder.h"
#include "util/hash/fold_hash.h"

namespace {

constexpr char kFile[] = "util/coding/huffcoding";

// Symbols linked into lists, one per subtree, as the merges build them.
struct Node {
  // The original symbol of the list head, used only to break weight ties.
  int32_t symbol;
  int64_t weight;  // 64 bits: merged weights exceed 32
  int32_t length;
  int32_t next;  // next symbol of the list, -1 at its end
  int32_t tail;  // last symbol of the list this node heads
};

// Depth of each symbol in a Huffman tree over the weights; false when a
// depth would exceed `max_length`.
bool BuildLengths(std::vector<Node>& nodes, int max_length) {
  if (nodes.size() == 1) {
    nodes[0].length = 1;
    return true;
  }
  // Lightest first; ties by the lower symbol, compared unsigned.
  const auto heavier = [&nodes](int32_t a, int32_t b) {
    if (nodes[a].weight != nodes[b].weight) {
      return nodes[a].weight > nodes[b].weight;
    }
    return static_cast<uint32_t>(nodes[a].symbol) >
           static_cast<uint32_t>(nodes[b].symbol);
  };
  // priority_queue keeps the greatest element under its order on top, so with `heavier` as the
  // order the top is the lightest node.
  std::priority_queue<int32_t, std::vector<int32_t>, decltype(heavier)> heap(
      heavier);
  for (size_t i = 0; i < nodes.size(); ++i) heap.push(static_cast<int32_t>(i));
  while (heap.size() > 1) {
    const int32_t a = heap.top();
    heap.pop();
    const int32_t b = heap.top();
    heap.pop();
    // Splices a's symbol list after b's, so b heads the whole merged subtree and a is never
    // touched again.
    nodes[nodes[b].tail].next = a;
    nodes[b].tail = nodes[a].tail;
    // The extra 1 breaks ties as stored tables expect.
    nodes[b].weight += nodes[a].weight + 1;
    // Every symbol under the new node sits one level deeper. A symbol already at max_length fails
    // the build and leaves partial lengths behind. Example with weights 1, 1, 1: symbols 0 and 1
    // merge into node 1 of weight 3, then node 2 joins, giving lengths 2, 2, 1.
    for (int32_t i = b; i != -1; i = nodes[i].next) {
      if (nodes[i].length >= max_length) return false;
      ++nodes[i].length;
    }
    heap.push(b);
  }
  return true;
}

uint32_t HashTo32(const char* bytes, size_t n) {
  const uint32_t hash = Hash32StringWithSeed(bytes, n, 314159265);
  // Folds the all-ones hash onto its neighbour, so a stored checksum never has every bit set.
  return hash == 0xffffffff ? 0xfffffffe : hash;
}

// The code word of every symbol of `length`.
std::vector<int32_t> CanonicalCodeWords(const std::vector<int32_t>& length) {
  std::vector<int32_t> words(length.size(), 0);
  for (int32_t l : length) {
    BASE_CHECK(kFile, l >= 0 && l <= kMaxHuffmanCodeLength);
  }
  if (length.size() == 1) {
    words[0] = static_cast<int32_t>(static_cast<uint32_t>(length[0]) << 27);
    return words;
  }
  int32_t count[kMaxHuffmanCodeLength + 1] = {};
  int max = 0;
  for (int32_t l : length) {
    ++count[l];
    max = std::max(max, static_cast<int>(l));
  }
  // Symbols with a code, by length, then by symbol.
  std::vector<int32_t> sorted;
  for (int32_t s = 0; s < static_cast<int32_t>(length.size()); ++s) {
    if (length[s] > 0) sorted.push_back(s);
  }
  std::stable_sort(
      sorted.begin(), sorted.end(),
      [&length](int32_t a, int32_t b) { return length[a] < length[b]; });
  uint32_t b = 0;
  size_t index = 0;
  for (int L = 1; L <= max; ++L) {
    // Codes of length L take count[L] values upward from 2 * b, above every extension of a shorter
    // code, and b ends one past the largest. For lengths 1, 2, 2: L = 1 gives b = 1 and code 0; L
    // = 2 gives b = 4 and codes 3, then 2.
    b = static_cast<uint32_t>(count[L]) + 2 * b;
    for (uint32_t j = 0; j < static_cast<uint32_t>(count[L]); ++j) {
      const int32_t symbol = sorted[index + j];
      const uint32_t code = b - j - 1;
      // Reversing the L bits puts the code's top bit in bit 0, which is written first; code 2
      // (binary 10) is stored as 1.
      words[symbol] = static_cast<int32_t>((static_cast<uint32_t>(L) << 27) |
                                           ReverseBits(L, code));
    }
    index += static_cast<size_t>(count[L]);
  }
  return words;
}

}  // namespace

HuffmanTable ComputeCodeLengths(const int32_t* freq, int32_t N,
                                int max_length) {
  BASE_CHECK(kFile, N >= 0);
  BASE_CHECK(kFile, max_length >= 0);
  // 27 is also the width of the code field of a code word, bits 0 to 26.
  BASE_CHECK(kFile, max_length <= 27);
  BASE_CHECK_AS(kFile, static_cast<uint32_t>(N) <= (1u << max_length),
                "(unsigned int)N <= (1u<<max_length)");
  std::vector<Node> nodes(static_cast<size_t>(N));
  int shift_amount = 0;
  for (; shift_amount < 32; ++shift_amount) {
    // Nodes are rebuilt on every attempt, each as a one-symbol list. The weights are the
    // frequencies shifted right by the attempt number, with a floor of 1.
    for (int32_t i = 0; i < N; ++i) {
      nodes[i] = {i, std::max(freq[i] >> shift_amount, 1), 0, -1, i};
    }
    if (BuildLengths(nodes, max_length)) break;
  }
  BASE_CHECK(kFile, shift_amount < 32);
  HuffmanTable table;
  table.values.reserve(nodes.size());
  for (const Node& node : nodes) table.values.push_back(node.length);
  return table;
}

HuffmanTable ComputeCodeLengthsFromCounts(const SymbolCount* counts,
                                          size_t num_counts,
                                          int32_t num_symbols, int max_length) {
  BASE_CHECK(kFile, num_symbols >= 0);
  std::vector<int32_t> freq(static_cast<size_t>(num_symbols), 0);
  for (size_t i = 0; i < num_counts; ++i) {
    const int32_t symbol = counts[i].symbol;
    BASE_CHECK(kFile, symbol >= 0);
    BASE_CHECK(kFile, symbol < num_symbols);
    freq[symbol] = counts[i].count;
  }
  for (int32_t& f : freq) f = std::max(f, 1);
  return ComputeCodeLengths(freq.data(), num_symbols, max_length);
}

void AssignCanonicalCodes(const HuffmanTable& lengths, HuffmanTable* codes) {
  // Built whole before the old values go: `codes` may be `&lengths`.
  codes->values = CanonicalCodeWords(lengths.values);
}

void SerializeCodeLengths(const HuffmanTable& lengths,
                          std::vector<uint8_t>* out) {
  const size_t num = lengths.values.size();
  const size_t max_bytes = num + 12;
  std::vector<char> buffer(max_bytes);
  // An Encoder on a caller's buffer cannot grow, and the check below confirms the writes filled it
  // exactly: 4 bytes of magic, 4 of count, one per length and 4 of checksum.
  Encoder e(buffer.data(), buffer.size());
  e.put32(kHuffmanMagicNumber);
  e.put32(static_cast<uint32_t>(num));
  for (int32_t l : lengths.values) e.put8(static_cast<uint8_t>(l));
  // The checksum covers the magic, the count and the lengths, which are the first num + 8 bytes.
  e.put32(HashTo32(buffer.data(), num + 8));
  BASE_CHECK_EQ(kFile, e.length(), max_bytes);
  out->insert(out->end(), buffer.begin(), buffer.end());
}

std::optional<HuffmanTable> ParseCodeLengths(const void* data, size_t avail,
                                             size_t* consumed) {
  const char* const bytes = static_cast<const char*>(data);
  Decoder d(bytes, avail);
  if (d.avail() < 12 || d.get32() != kHuffmanMagicNumber) return std::nullopt;
  // Held in 64 bits, so num + 4 cannot wrap for any 32-bit count.
  const uint64_t num = d.get32();
  if (d.avail() < num + 4) return std::nullopt;
  HuffmanTable table;
  table.values.reserve(num);
  for (uint64_t i = 0; i < num; ++i) {
    const uint8_t length = d.get8();
    if (length > kMaxHuffmanCodeLength) return std::nullopt;
    table.values.push_back(length);
  }
  // Only a matching checksum lets the table out; every earlier return leaves `*consumed`
  // untouched.
  if (HashTo32(bytes, num + 8) != d.get32()) return std::nullopt;
  *consumed = num + 12;
  return table;
}

void PrintCodeLengths(const HuffmanTable& lengths, const char* name) {
  std::printf("Table %s:\n", name);
  for (int32_t i = 0; i < lengths.num_symbols(); ++i) {
    std::printf("  %3d: %2d bits\n", i, lengths.values[i]);
  }
}
