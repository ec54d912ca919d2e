/*
 * Cord helpers that walk the source one chunk at a time through CordReader instead of flattening
 * it. Case conversion, escaping and hex encoding share TransformChunks: a per-chunk lambda either
 * writes a transformed chunk to a ByteSink, or returns false so the chunk is copied through the
 * reader and, for Cord results, can stay shared. Unescaping keeps escapes that are split across
 * chunks in a carry string, which DecodeCarry decodes once later bytes arrive. The remaining
 * functions search, compare, resize and edit Cords.
 */
#include "strings/cord_util.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "absl/strings/ascii.h"
#include "absl/strings/cord_buffer.h"
#include "absl/strings/escaping.h"
#include "absl/strings/match.h"
#include "absl/strings/str_cat.h"
#include "strings/bytestream.h"
#include "strings/cord_reader.h"

namespace {

// String results of a transform reserve room for twice the source's size.
void ReserveForTransform(const absl::Cord& source, std::string* dest) {
  if (source.size() > 15) dest->reserve(2 * source.size());
}

// Passes each chunk of `source` to `sink`: through `transform(chunk, sink)`,
// or shared with the reader's CopyTo when `transform` returns false because
// the chunk would not change.
template <typename Transform>
void TransformChunks(const absl::Cord& source, strings::ByteSink* sink,
                     Transform transform) {
  // Each pass peeks one chunk and consumes all of it with either Skip or CopyTo; the loop stops at
  // the first empty view.
  CordReader reader(source);
  for (absl::string_view chunk = reader.Peek(); !chunk.empty();
       chunk = reader.Peek()) {
    if (transform(chunk, sink)) {
      reader.Skip(chunk.size());
    } else {
      reader.CopyTo(sink, chunk.size());
    }
  }
}

// Converts the chunks holding a byte that `convert` changes; the rest stay
// shared.
template <bool (*kChanges)(unsigned char), char (*kConvert)(unsigned char)>
absl::Cord ConvertAsciiCase(const absl::Cord& c) {
  // Converted chunks go straight into result through CordFromString, which adopts the string's
  // buffer; unchanged chunks reach result through the sink's CopyTo.
  absl::Cord result;
  CordByteSink sink(&result);
  TransformChunks(c, &sink,
                  [&result](absl::string_view chunk, strings::ByteSink*) {
                    // Scanning first means a chunk with nothing to change, such as a run of
                    // digits, is shared without allocating.
                    if (std::none_of(chunk.begin(), chunk.end(), [](char byte) {
                          return kChanges(static_cast<unsigned char>(byte));
                        })) {
                      return false;
                    }
                    std::string converted(chunk);
                    for (char& byte : converted)
                      byte = kConvert(static_cast<unsigned char>(byte));
                    result.Append(CordFromString(std::move(converted)));
                    return true;
                  });
  return result;
}

void CEscapeChunks(const absl::Cord& c, strings::ByteSink* sink) {
  TransformChunks(c, sink, [](absl::string_view chunk, strings::ByteSink* out) {
    const std::string escaped = absl::CEscape(chunk);
    // Every C escape is longer than its byte, so an equal length means CEscape returned the chunk
    // unchanged.
    if (escaped.size() == chunk.size()) return false;  // nothing escaped
    out->Append(escaped.data(), escaped.size());
    return true;
  });
}

void HexChunks(const absl::Cord& c, strings::ByteSink* sink) {
  TransformChunks(c, sink, [](absl::string_view chunk, strings::ByteSink* out) {
    const std::string hex = absl::BytesToHexString(chunk);
    out->Append(hex.data(), hex.size());
    return true;
  });
}

// The length of an escape that `text` ends in and the next bytes could
// complete: a lone backslash, or one before x, X, u or U. Longer open
// escapes end in a hex digit and are held back before they get here.
std::size_t OpenEscapeLength(absl::string_view text) {
  // The last backslash is unescaped only when the run ending at backslash_end is odd: a run of two
  // is a finished escaped backslash, while a run of three leaves one open.
  const auto starts_escape = [&text](std::size_t backslash_end) {
    std::size_t run = 0;
    while (run < backslash_end && text[backslash_end - 1 - run] == '\\') ++run;
    return run % 2 == 1;
  };
  if (starts_escape(text.size())) return 1;
  // Example: "q\x" ends in x after a lone backslash, so 2 bytes stay open and q can be decoded
  // now.
  if (text.size() >= 2 &&
      absl::string_view("xXuU").find(text.back()) != absl::string_view::npos &&
      starts_escape(text.size() - 1)) {
    return 2;
  }
  return 0;
}

// Decodes *carry into `sink`, keeping back an escape that the next chunk
// may complete. False when *carry cannot decode whatever follows: it is
// given up at once rather than decoded again with every later chunk.
bool DecodeCarry(std::string* carry, bool more_follows, std::string* decoded,
                 strings::ByteSink* sink) {
  if (absl::CUnescape(*carry, decoded)) {
    sink->Append(decoded->data(), decoded->size());
    carry->clear();
    return true;
  }
  // On the last chunk nothing can complete an open escape, so a failure is final.
  if (!more_follows) return false;
  const std::size_t open = OpenEscapeLength(*carry);
  // No open tail means a bad escape such as "\q" that later chunks cannot fix; failing now keeps
  // the carry from growing and being decoded again with every chunk.
  if (open == 0) return false;
  // Example: carry "a\" gives open 1 and complete 1, so a is written and the carry shrinks to the
  // backslash.
  const std::size_t complete = carry->size() - open;
  if (!absl::CUnescape(absl::string_view(*carry).substr(0, complete),
                       decoded)) {
    return false;
  }
  sink->Append(decoded->data(), decoded->size());
  carry->erase(0, complete);
  return true;
}

bool CUnescapeChunks(const absl::Cord& src, strings::ByteSink* sink) {
  CordReader reader(src);
  std::string carry;
  std::string decoded;
  while (reader.Available() > 0) {
    const absl::string_view chunk = reader.Peek();
    const bool more_follows = chunk.size() < reader.Available();
    // An escape ending in a hex digit may go on in the next chunk.
    const bool held_back =
        more_follows &&
        absl::ascii_isxdigit(static_cast<unsigned char>(chunk.back()));
    // Fast path for a chunk that decodes on its own. Decoding never lengthens text, so equal sizes
    // mean nothing was escaped and CopyTo shares the chunk.
    if (carry.empty() && !held_back && absl::CUnescape(chunk, &decoded)) {
      if (decoded.size() == chunk.size()) {
        reader.CopyTo(sink, chunk.size());  // nothing escaped: share it
      } else {
        sink->Append(decoded.data(), decoded.size());
        reader.Skip(chunk.size());
      }
      continue;
    }
    // Example: chunks "\x4" and "1z": the first ends in a hex digit and is held back, the second
    // joins it, and "\x41z" decodes as a whole.
    carry.append(chunk.data(), chunk.size());
    reader.Skip(chunk.size());
    if (held_back) continue;
    if (!DecodeCarry(&carry, more_follows, &decoded, sink)) return false;
  }
  return carry.empty();
}

}  // namespace

absl::Cord AsciiCordToUpper(const absl::Cord& c) {
  // Bytes above 0x7f are neither lower nor upper case for these predicates and pass through
  // unchanged.
  return ConvertAsciiCase<absl::ascii_islower, absl::ascii_toupper>(c);
}

absl::Cord AsciiCordToLower(const absl::Cord& c) {
  return ConvertAsciiCase<absl::ascii_isupper, absl::ascii_tolower>(c);
}

absl::Cord CEscapeCord(const absl::Cord& c) {
  absl::Cord result;
  CordByteSink sink(&result);
  CEscapeChunks(c, &sink);
  return result;
}

std::string CEscapeCordToString(const absl::Cord& c) {
  std::string result;
  ReserveForTransform(c, &result);
  strings::StringByteSink sink(&result);
  CEscapeChunks(c, &sink);
  return result;
}

bool CUnescapeCord(const absl::Cord& src, absl::Cord* dest) {
  dest->Clear();
  CordByteSink sink(dest);
  return CUnescapeChunks(src, &sink);
}

bool CUnescapeCordToString(const absl::Cord& src, std::string* dest) {
  dest->clear();
  ReserveForTransform(src, dest);
  strings::StringByteSink sink(dest);
  return CUnescapeChunks(src, &sink);
}

absl::Cord CordToHex(const absl::Cord& c) {
  absl::Cord result;
  CordByteSink sink(&result);
  HexChunks(c, &sink);
  return result;
}

std::string CordToHexString(const absl::Cord& c) {
  std::string result;
  ReserveForTransform(c, &result);
  strings::StringByteSink sink(&result);
  HexChunks(c, &sink);
  return result;
}

absl::Cord CordForDisplay(const absl::Cord& c, std::size_t max_size) {
  // Example: 100 bytes with max_size 10 give 10 shared bytes followed by "...(length 100)".
  if (c.size() <= max_size) return c;
  absl::Cord shown = c.Subcord(0, max_size);
  shown.Append(absl::StrCat("...(length ", c.size(), ")"));
  return shown;
}

absl::Cord CordFromString(std::string&& s) {
  // clear keeps the promise that s ends empty; a moved-from string alone is not guaranteed to be.
  if (s.size() <= 15) {
    absl::Cord inline_copy(s);
    s.clear();
    return inline_copy;
  }
  // The heap string outlives s; the releaser deletes it once no Cord references its buffer.
  auto* owned = new std::string(std::move(s));
  s.clear();
  return absl::MakeCordFromExternal(*owned, [owned] { delete owned; });
}

int CordFindByte(const absl::Cord& c, char b) {
  CordReader reader(c);
  int offset = 0;
  absl::string_view chunk;
  while (reader.Next(&chunk)) {
    const void* found = std::memchr(chunk.data(), b, chunk.size());
    if (found != nullptr) {
      // Example: 'e' in chunks abc, def lies at 3 + 1 = 4.
      return offset +
             static_cast<int>(static_cast<const char*>(found) - chunk.data());
    }
    offset += static_cast<int>(chunk.size());
  }
  return -1;
}

absl::Cord::CharIterator CordFind(const absl::Cord& c,
                                  absl::string_view needle) {
  // A possible occurrence that began in an earlier chunk.
  struct Candidate {
    absl::Cord::CharIterator start;
    absl::string_view rest;  // of the needle, still to be matched
  };
  // candidates hold partial matches that run to the end of the previous chunk; next keeps the ones
  // that run on past this chunk.
  std::vector<Candidate> candidates;
  std::vector<Candidate> next;
  absl::Cord::CharIterator chunk_start = c.char_begin();
  for (absl::string_view chunk : c.Chunks()) {
    next.clear();
    // Earlier starts first: a candidate that completes here is the first
    // occurrence.
    for (Candidate& candidate : candidates) {
      // A shorter chunk can only extend a candidate; a chunk at least as long must begin with the
      // whole rest.
      if (chunk.size() < candidate.rest.size()) {
        if (absl::StartsWith(candidate.rest, chunk)) {
          next.push_back(
              {candidate.start, candidate.rest.substr(chunk.size())});
        }
      } else if (absl::StartsWith(chunk, candidate.rest)) {
        return candidate.start;
      }
    }
    // Matches inside this chunk start after every candidate, so they are checked second. An empty
    // needle matches at offset 0 of the first chunk.
    const std::size_t inside = chunk.find(needle);
    if (inside != absl::string_view::npos) {
      absl::Cord::Advance(&chunk_start, inside);
      return chunk_start;
    }
    // Records the chunk suffixes that are proper prefixes of the needle, longest first so earlier
    // starts stay first. Example with abcde: xxab records start 2 and rest cde, chunk c leaves de,
    // and dexab completes it at 2.
    for (std::size_t k = std::min(needle.size() - 1, chunk.size()); k >= 1;
         --k) {
      if (absl::EndsWith(chunk, needle.substr(0, k))) {
        absl::Cord::CharIterator start = chunk_start;
        absl::Cord::Advance(&start, chunk.size() - k);
        next.push_back({std::move(start), needle.substr(k)});
      }
    }
    candidates.swap(next);
    absl::Cord::Advance(&chunk_start, chunk.size());
  }
  return c.char_end();
}

bool CordEquals(const absl::Cord& c, absl::string_view s) {
  return c.size() == s.size() && CordCompare(c, s) == 0;
}

int CordCompare(const absl::Cord& c, absl::string_view s) {
  CordReader reader(c);
  absl::string_view chunk;
  while (reader.Next(&chunk)) {
    const std::size_t overlap = std::min(chunk.size(), s.size());
    // memcmp compares bytes as unsigned char, so 0x80 sorts above 0x7f.
    const int order = std::memcmp(chunk.data(), s.data(), overlap);
    if (order != 0) return order < 0 ? -1 : 1;
    if (overlap < chunk.size()) return 1;  // s ended first
    // Example: chunks ab, d against abc: ab leaves c, then d beats c and the answer is 1.
    s.remove_prefix(overlap);
  }
  return s.empty() ? 0 : -1;
}

void CordResize(absl::Cord* c, std::size_t n, char fill) {
  if (n < c->size()) {
    c->RemoveSuffix(c->size() - n);
    return;
  }
  while (c->size() < n) {
    const std::size_t missing = n - c->size();
    // The buffer may offer less room than missing; the loop keeps appending buffers until n bytes
    // are reached.
    absl::CordBuffer buffer = c->GetAppendBuffer(missing);
    const absl::Span<char> room = buffer.available_up_to(missing);
    std::memset(room.data(), fill, room.size());
    buffer.IncreaseLengthBy(room.size());
    c->Append(std::move(buffer));
  }
}

void CordSetByte(absl::Cord* c, std::size_t i, char value) {
  // Copies of a Cord share its bytes; for i = 1 on abc, after holds c and the Subcord holds a.
  absl::Cord after = *c;
  after.RemovePrefix(i + 1);  // fatal when i is not below the size
  absl::Cord result = c->Subcord(0, i);
  result.Append(absl::string_view(&value, 1));
  result.Append(std::move(after));
  *c = std::move(result);
}

absl::Cord PrefixSuccessor(const absl::Cord& c) {
  // Trailing 0xff bytes have no successor byte: chunks ab, c\xff, \xff keep 3 bytes and give abd.
  std::size_t kept = c.size();
  while (kept > 0 && static_cast<unsigned char>(c[kept - 1]) == 0xff) --kept;
  if (kept == 0) return absl::Cord();
  absl::Cord successor = c.Subcord(0, kept - 1);
  const char last = static_cast<char>(c[kept - 1] + 1);
  successor.Append(absl::string_view(&last, 1));
  return successor;
}

absl::Cord ImmediateSuccessor(const absl::Cord& c) {
  absl::Cord successor = c;
  // The explicit length keeps the zero byte; the literal alone would make an empty view.
  successor.Append(absl::string_view("\0", 1));
  return successor;
}
