/*
 * Case, width and escape transforms over UTF-8 buffers and strings, built on the case engines and
 * the generated scan and replace tables. The entry points pass their input through OnValidUTF8. It
 * logs invalid text and substitutes a same-length copy whose failing bytes are spaces, so the
 * engines see only structurally valid UTF-8. The buffer forms run an engine once into the caller's
 * buffer and report the bytes consumed and written. The string forms call an engine repeatedly
 * into growing work buffers, each pass resuming where the last one stopped. The width transforms
 * copy the unchanged prefix accepted by the scan table and replace only from the first changed
 * character on.
 */
#include "util/utf8/internal/utf8_transforms.h"

#include <algorithm>
#include <cstring>

#include "absl/strings/escaping.h"
#include "base/logging.h"
#include "util/utf8/internal/case_replace.h"
#include "util/utf8/internal/unilib.h"
#include "util/utf8/internal/utf8_replace_tables.h"
#include "util/utf8/internal/utf8statetable.h"
#include "util/utf8/rune.h"

namespace {

// The file tag handed to BASE_LOG for the invalid-input messages.
constexpr char kFile[] = "util/utf8/internal/unilib";

using utf8_internal::kFullWidthAlnumToAsciiReplace;
using utf8_internal::kFullWidthAlnumToAsciiScan;
using utf8_internal::kFullWidthToAsciiReplace;
using utf8_internal::kFullWidthToAsciiScan;
using utf8_internal::kKatakanaToHalfWidthReplace;
using utf8_internal::kKatakanaToHalfWidthScan;

// Calls `transform` with `source`; when that is not valid UTF-8, logs its
// first `logged_bytes` and calls it with a copy whose invalid bytes are
// spaces.
template <typename Transform>
void OnValidUTF8(absl::string_view source, size_t logged_bytes,
                 Transform transform) {
  // The text is valid when its longest valid prefix is the whole text.
  if (static_cast<size_t>(StructurallyValidUTF8Length(source)) ==
      source.size()) {
    transform(source);
    return;
  }
  // CHexEscape keeps the logged bytes readable, and substr caps `logged_bytes` at the text's
  // length.
  BASE_LOG(kFile, ERROR) << "Invalid UTF-8: "
                         << absl::CHexEscape(source.substr(0, logged_bytes));
  // The repair keeps the length, so the transform sees as many bytes as the caller passed, and any
  // counts it reports refer to this copy.
  std::string repaired(source.size(), ' ');
  ReplaceInvalidUTF8Bytes(source, repaired.data(), ' ');
  transform(absl::string_view(repaired));
}

absl::string_view View(const char* source, int32_t length) {
  // A zero or negative length gives an empty view.
  return {source, length > 0 ? static_cast<size_t>(length) : 0};
}

// A case engine: CaseFoldReplace and its kin, without their extra options.
template <typename Engine>
void RunOnce(absl::string_view source, size_t logged_bytes, char* destination,
             int32_t capacity, int32_t* bytes_consumed, int32_t* bytes_written,
             Engine engine) {
  // The engine's changed count is discarded; only the consumed and written counts reach the
  // caller.
  OnValidUTF8(source, logged_bytes, [&](absl::string_view text) {
    int32_t changed;
    engine(text, destination, capacity, bytes_consumed, bytes_written,
           &changed);
  });
}

// Runs `engine` into work buffers of `first_size` bytes, then half as large
// again each time the last one filled up, and gathers their output.
template <typename Engine>
std::string RunGrowing(absl::string_view source, size_t first_size,
                       Engine engine) {
  std::string result;
  // Invalid input is logged whole here.
  OnValidUTF8(source, source.size(), [&](absl::string_view text) {
    std::string buffer;
    size_t size = first_size;
    // Each pass appends what it filled. On kExitDstFull the next pass resumes after the consumed
    // bytes with a buffer half again as large, for example 100, then 150, then 225 bytes; any
    // other exit ends the loop.
    for (;;) {
      buffer.resize(size);
      int32_t consumed, filled, changed;
      const int e = engine(text, buffer.data(), static_cast<int32_t>(size),
                           &consumed, &filled, &changed);
      result.append(buffer.data(), filled);
      if (e != kExitDstFull) break;
      text.remove_prefix(consumed);
      size += size / 2;
    }
  });
  return result;
}

// Runs a width transform over valid `text`: first into a result of the
// text's length, then over the rest into buffers of twice the rest's length
// (at least 32), doubling while a pass leaves input behind.
template <typename Pass>
std::string RunWidthPasses(absl::string_view text, Pass pass) {
  // The first pass gets exactly the text's length as room, which ScanThenReplace needs, since it
  // writes nothing when the room is below the length.
  std::string result(text.size(), '\0');
  int32_t consumed, written;
  pass(text, result.data(), static_cast<int32_t>(result.size()), &consumed,
       &written);
  result.resize(written);
  text.remove_prefix(consumed);
  std::string buffer;
  // Later buffers start at twice what is left, at least 32, and double each pass: with 5 bytes
  // left the sizes are 32, then 64.
  size_t size = std::max<size_t>(2 * text.size(), 32);
  while (!text.empty()) {
    buffer.resize(size);
    pass(text, buffer.data(), static_cast<int32_t>(size), &consumed, &written);
    result.append(buffer.data(), written);
    text.remove_prefix(consumed);
    size *= 2;
  }
  return result;
}

// The simple lowercase engine with neither kana folding nor an offset map, in the engine shape
// that RunGrowing calls.
int LowerSimple(absl::string_view text, char* destination, int32_t capacity,
                int32_t* consumed, int32_t* filled, int32_t* changed) {
  return LowerCaseReplace(text, destination, capacity, consumed, filled,
                          changed, /*simple=*/true, /*fold_kana=*/false,
                          nullptr);
}

// Writes the escape of `rune` to `out` (room for 10) and returns its length.
int EscapeRune(Rune rune, char* out) {
  constexpr char kHex[] = "0123456789ABCDEF";
  const char* named = nullptr;
  switch (rune) {
    case '\t':
      named = "\\t";
      break;
    case '\n':
      named = "\\n";
      break;
    case '\r':
      named = "\\r";
      break;
    case '"':
      named = "\\\"";
      break;
    case '\'':
      named = "\\'";
      break;
    case '\\':
      named = "\\\\";
      break;
    default:
      break;
  }
  if (named != nullptr) {
    std::memcpy(out, named, 2);
    return 2;
  }
  if (rune >= 0x20 && rune <= 0x7E) {
    out[0] = static_cast<char>(rune);
    return 1;
  }
  const int digits = rune <= 0xFFFF ? 4 : 8;
  out[0] = '\\';
  out[1] = digits == 4 ? 'u' : 'U';
  for (int i = 0; i < digits; ++i) {
    // Digits go from the highest nibble down; for four digits the shifts are 12, 8, 4 and 0.
    out[2 + i] = kHex[(rune >> (4 * (digits - 1 - i))) & 0xF];
  }
  return 2 + digits;
}

// Escapes valid UTF-8 character by character while the escapes fit.
void EscapeValid(absl::string_view text, char* destination, int32_t capacity,
                 int32_t* bytes_consumed, int32_t* bytes_written) {
  size_t position = 0;
  int32_t written = 0;
  char escape[10];
  // Stops at the first character whose whole escape no longer fits, so an escape is never cut, and
  // the consumed count covers only characters already written.
  while (position < text.size() && written < capacity) {
    Rune rune;
    // The value DecodeRune returns is what advances the position to the next character.
    const int used = DecodeRune(&rune, text.data() + position);
    const int length = EscapeRune(rune, escape);
    if (length > capacity - written) break;
    std::memcpy(destination + written, escape, length);
    written += length;
    position += used;
  }
  *bytes_consumed = static_cast<int32_t>(position);
  *bytes_written = written;
}

}  // namespace

void FoldCaseUTF8(const char* source, int32_t length, char* destination,
                  int32_t capacity, int32_t* bytes_consumed,
                  int32_t* bytes_written) {
  // Invalid input is logged only up to its first 256 bytes.
  RunOnce(View(source, length), 256, destination, capacity, bytes_consumed,
          bytes_written, CaseFoldReplace);
}

std::string FoldCaseUTF8String(absl::string_view source) {
  // The first buffer is the text plus a sixteenth of it plus 8: 160 bytes give 178.
  return RunGrowing(source, source.size() + source.size() / 16 + 8,
                    CaseFoldReplace);
}

void LowerCaseUTF8(const char* source, int32_t length, char* destination,
                   int32_t capacity, int32_t* bytes_consumed,
                   int32_t* bytes_written, OffsetMap* offset_map) {
  const absl::string_view text = View(source, length);
  // The lambda only adapts the call so that the offset map reaches the engine.
  RunOnce(text, text.size(), destination, capacity, bytes_consumed,
          bytes_written,
          [offset_map](absl::string_view valid, char* out, int32_t room,
                       int32_t* consumed, int32_t* filled, int32_t* changed) {
            return LowerCaseReplace(valid, out, room, consumed, filled, changed,
                                    /*simple=*/true,
                                    /*fold_kana=*/false, offset_map);
          });
}

std::string LowerCaseUTF8String(absl::string_view source) {
  return RunGrowing(source, source.size() + 32, LowerSimple);
}

void LowerCaseFoldWidthUTF8(const char* source, int32_t length, bool fold_kana,
                            char* destination, int32_t capacity,
                            int32_t* bytes_consumed, int32_t* bytes_written,
                            OffsetMap* offset_map) {
  const absl::string_view text = View(source, length);
  RunOnce(text, text.size(), destination, capacity, bytes_consumed,
          bytes_written,
          [fold_kana, offset_map](absl::string_view valid, char* out,
                                  int32_t room, int32_t* consumed,
                                  int32_t* filled, int32_t* changed) {
            // simple=false here, unlike LowerCaseUTF8, and fold_kana also selects kana folding.
            return LowerCaseReplace(valid, out, room, consumed, filled, changed,
                                    /*simple=*/false, fold_kana, offset_map);
          });
}

std::string LowerCaseFoldWidthUTF8String(absl::string_view source,
                                         bool fold_kana,
                                         OffsetMap* offset_map) {
  return RunGrowing(source, source.size() + 8,
                    [fold_kana, offset_map](absl::string_view valid, char* out,
                                            int32_t room, int32_t* consumed,
                                            int32_t* filled, int32_t* changed) {
                      return LowerCaseReplace(
                          valid, out, room, consumed, filled, changed,
                          /*simple=*/false, fold_kana, offset_map);
                    });
}

void UpperCaseUTF8(const char* source, int32_t length, char* destination,
                   int32_t capacity, int32_t* bytes_consumed,
                   int32_t* bytes_written) {
  const absl::string_view text = View(source, length);
  RunOnce(text, text.size(), destination, capacity, bytes_consumed,
          bytes_written, UpperCaseReplace);
}

std::string UpperCaseUTF8String(absl::string_view source) {
  return RunGrowing(source, source.size() + 8, UpperCaseReplace);
}

std::string TitleCaseUTF8String(absl::string_view source) {
  return RunGrowing(source, source.size() + 8, TitleCaseReplace);
}

void ScanThenReplace(const char* source, int32_t length, bool plain_text,
                     char* destination, int32_t capacity,
                     int32_t* bytes_consumed, int32_t* bytes_written,
                     const UTF8StateTable& scan_table,
                     const UTF8StateTable& replace_table) {
  *bytes_consumed = *bytes_written = 0;
  // Writes nothing unless the destination is at least as long as the source; both counts are
  // already 0 at that point.
  if (capacity < length) return;
  const absl::string_view text = View(source, length);
  OnValidUTF8(text, text.size(), [&](absl::string_view valid) {
    int32_t unchanged;
    // The scan stops at the first character that the replace table would change, so the prefix
    // before it can be copied as is.
    GenericScan(scan_table, valid, &unchanged);
    // When valid input is transformed in place, the prefix is already in position; a repaired copy
    // lies in its own string and is always copied over.
    if (destination != valid.data()) {
      std::memmove(destination, valid.data(), unchanged);
    }
    *bytes_consumed = *bytes_written = unchanged;
    // When the whole text is unchanged, nothing is left for the replace engine.
    if (static_cast<size_t>(unchanged) == valid.size()) return;
    int32_t consumed, filled, changed;
    // Replaces the rest into the room after the prefix, and its counts are added to the prefix
    // length.
    GenericReplaceAll(replace_table, valid.substr(unchanged),
                      destination + unchanged, capacity - unchanged, plain_text,
                      &consumed, &filled, &changed, nullptr);
    *bytes_consumed += consumed;
    *bytes_written += filled;
  });
}

void FullWidthToAscii(const char* source, int32_t length, bool plain_text,
                      char* destination, int32_t capacity,
                      int32_t* bytes_consumed, int32_t* bytes_written) {
  ScanThenReplace(source, length, plain_text, destination, capacity,
                  bytes_consumed, bytes_written, kFullWidthToAsciiScan,
                  kFullWidthToAsciiReplace);
}

std::string FullWidthToAsciiString(absl::string_view source, bool plain_text) {
  std::string result;
  OnValidUTF8(source, source.size(), [&](absl::string_view text) {
    // Entities grow a character at most to twice its length.
    result = RunWidthPasses(
        text, [plain_text](absl::string_view rest, char* out, int32_t room,
                           int32_t* consumed, int32_t* written) {
          // Each pass restarts the scan on whatever the previous pass left.
          FullWidthToAscii(rest.data(), static_cast<int32_t>(rest.size()),
                           plain_text, out, room, consumed, written);
        });
  });
  return result;
}

void FullWidthAlnumToAscii(const char* source, int32_t length,
                           char* destination, int32_t capacity,
                           int32_t* bytes_consumed, int32_t* bytes_written) {
  ScanThenReplace(source, length, /*plain_text=*/true, destination, capacity,
                  bytes_consumed, bytes_written, kFullWidthAlnumToAsciiScan,
                  kFullWidthAlnumToAsciiReplace);
}

std::string FullWidthAlnumToAsciiString(absl::string_view source) {
  // The mapping never lengthens the text: one pass suffices.
  std::string result(source.size(), '\0');
  int32_t consumed, written;
  // The room equals the length, which ScanThenReplace requires; invalid input is repaired inside
  // that call.
  FullWidthAlnumToAscii(source.data(), static_cast<int32_t>(source.size()),
                        result.data(), static_cast<int32_t>(result.size()),
                        &consumed, &written);
  result.resize(written);
  return result;
}

void KatakanaToHalfWidth(const char* source, int32_t length, char* destination,
                         int32_t capacity, int32_t* bytes_consumed,
                         int32_t* bytes_written) {
  ScanThenReplace(source, length, /*plain_text=*/true, destination, capacity,
                  bytes_consumed, bytes_written, kKatakanaToHalfWidthScan,
                  kKatakanaToHalfWidthReplace);
}

std::string KatakanaToHalfWidthString(absl::string_view source) {
  std::string result;
  OnValidUTF8(source, source.size(), [&](absl::string_view text) {
    // A voiced letter at most doubles.
    result =
        RunWidthPasses(text, [](absl::string_view rest, char* out, int32_t room,
                                int32_t* consumed, int32_t* written) {
          KatakanaToHalfWidth(rest.data(), static_cast<int32_t>(rest.size()),
                              out, room, consumed, written);
        });
  });
  return result;
}

void EscapeUTF8(const char* source, int32_t length, char* destination,
                int32_t capacity, int32_t* bytes_consumed,
                int32_t* bytes_written) {
  *bytes_consumed = *bytes_written = 0;
  // Nothing is written for empty or negative input or when there is no room, and both counts stay
  // 0.
  if (length <= 0 || capacity <= 0) return;
  const absl::string_view text = View(source, length);
  OnValidUTF8(text, text.size(), [&](absl::string_view valid) {
    EscapeValid(valid, destination, capacity, bytes_consumed, bytes_written);
  });
}

std::string EscapeUTF8String(absl::string_view source) {
  std::string result;
  OnValidUTF8(source, source.size(), [&](absl::string_view valid) {
    char escape[10];
    // There is no room limit here, so each character's escape is appended whole.
    for (size_t position = 0; position < valid.size();) {
      Rune rune;
      position += DecodeRune(&rune, valid.data() + position);
      result.append(escape, EscapeRune(rune, escape));
    }
  });
  return result;
}
