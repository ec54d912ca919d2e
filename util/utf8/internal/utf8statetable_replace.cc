// The replacement engines of the UTF-8 state tables.

#include <cstring>

#include "base/logging.h"
#include "util/utf8/internal/offsetmap.h"
#include "util/utf8/internal/utf8_bytes.h"
#include "util/utf8/internal/utf8statetable.h"

namespace {

constexpr char kFile[] = "util/utf8/internal/utf8statetable";

using utf8_internal::IsContinuationByte;

// What a pass of the replacement engine has done so far, and the offset
// map it appends to.
struct ReplacePass {
  ReplacePass(absl::string_view source, char* destination, int32_t capacity,
              bool plain_text, OffsetMap* map)
      : start(reinterpret_cast<const uint8_t*>(source.data())),
        limit(start + source.size()),
        out_start(reinterpret_cast<uint8_t*>(destination)),
        out_limit(out_start + capacity),
        plain_text(plain_text),
        map(map),
        src(start),
        dst(out_start),
        mark(start) {}

  void StoreCounts(int32_t* consumed, int32_t* filled, int32_t* changed_chars) {
    *consumed = static_cast<int32_t>(src - start);
    *filled = static_cast<int32_t>(dst - out_start);
    *changed_chars = changed;
  }

  const uint8_t* const start;
  const uint8_t* const limit;
  uint8_t* const out_start;
  uint8_t* const out_limit;
  const bool plain_text;
  OffsetMap* const map;
  const uint8_t* src;
  uint8_t* dst;
  const uint8_t* mark;  // the map holds the input before it
  int32_t changed = 0;

  // An unchanged run from the mark up to `position`.
  void CopyUpTo(const uint8_t* position) {
    if (map != nullptr && position > mark) {
      map->Copy(static_cast<int32_t>(position - mark));
    }
    mark = position;
  }
  // A change of the input up to `end` whose output is `bytes` shorter.
  void Shrink(const uint8_t* end, int32_t bytes) {
    CopyUpTo(end - bytes);
    if (map != nullptr) map->Delete(bytes);
    mark = end;
  }
  // ... whose output is `bytes` longer.
  void Grow(const uint8_t* end, int32_t bytes) {
    CopyUpTo(end);
    if (map != nullptr) map->Insert(bytes);
  }

  // Gives back the character whose bytes end before `end`: the input goes
  // back to its first byte (the last byte before `end` that is not a
  // continuation byte, never before the start) and its copy leaves the
  // output.
  void GiveBackCharacter(const uint8_t* end) {
    const uint8_t* first = end - 1;
    while (first > start && IsContinuationByte(*first)) --first;
    dst -= src - first;
    src = first;
  }
};

// The entries of 1- and 2-byte tables.
template <typename Entry>
struct EntryTraits;

template <>
struct EntryTraits<uint8_t> {
  static constexpr bool kWide = false;
  static bool IsExit(uint32_t entry) { return entry >= kExitBadUTF8; }
  static int Code(uint32_t entry) { return static_cast<int>(entry); }
};

template <>
struct EntryTraits<uint16_t> {
  static constexpr bool kWide = true;
  static bool IsExit(uint32_t entry) { return entry >= 0x8000; }
  static int Code(uint32_t entry) {
    return static_cast<int>(entry) - (0x8000 - kExitBadUTF8);
  }
};

uint8_t Low(uint32_t entry) { return static_cast<uint8_t>(entry); }
uint8_t High(uint32_t entry) { return static_cast<uint8_t>(entry >> 8); }

// Folds a half-width voiced or semi-voiced mark that follows a replaced
// katakana letter, whose last input byte was `last`, into the letter
// written.
void FoldVoicedMark(uint8_t last, ReplacePass* pass) {
  const uint8_t* mark = pass->src;
  if (pass->limit - mark <= 2 || mark[0] != 0xEF || mark[1] != 0xBE) return;
  uint8_t* letter_end = pass->dst;
  if (mark[2] == 0x9F) {  // U+FF9F: only after U+FF8A to U+FF8E
    if (last < 0x8A || last > 0x8E) return;
    letter_end[-1] = static_cast<uint8_t>(letter_end[-1] + 2);
  } else if (mark[2] == 0x9E) {  // U+FF9E
    if (last == 0x80) {          // U+30BF: U+30C0 crosses a byte boundary
      letter_end[-2] = 0x83;
      letter_end[-1] = 0x80;
    } else if (last == 0xB3) {  // U+30A6 becomes U+30F4
      letter_end[-2] = 0x83;
      letter_end[-1] = 0xB4;
    } else {
      letter_end[-1] = static_cast<uint8_t>(letter_end[-1] + 1);
    }
  } else {
    return;
  }
  pass->src += 3;
  pass->Shrink(pass->src, 3);
}

// Runs `table` over the pass from state 0 until the end of the input or an
// exit that ends the pass. Returns kExitOK, kExitBadUTF8 (the input ends
// inside a character), kExitDstFull, or the exit code that ended it; the
// input and output then stand before the character in progress.
template <typename Entry>
int RunPass(const UTF8StateTableOf<Entry>& table, ReplacePass* pass) {
  using Traits = EntryTraits<Entry>;
  const Entry* const base = table.states + table.initial_state;
  const int shift = table.row_shift;
  const Entry* row = base;
  auto in_initial_row = [&] {
    return static_cast<uint32_t>(row - base) < table.initial_states_size;
  };
  // The entry k rows below the one for byte b; initial rows of tables with
  // shorter rows keep their data 256 entries apart.
  auto below = [&](uint8_t b, int k) -> uint32_t {
    const int stride = in_initial_row() ? 256 : 1 << shift;
    return row[b + k * stride];
  };

  const uint8_t* const limit = pass->limit;
  while (pass->src < limit) {
    // Copy and follow the table in locals: stores through the output may
    // alias anything, so the pass itself is written back only at exits.
    const uint8_t* src = pass->src;
    uint8_t* dst = pass->dst;
    uint32_t entry = 0;
    uint8_t b = 0;
    while (src < limit) {
      b = *src++;
      *dst++ = b;
      entry = row[b];
      if (Traits::IsExit(entry)) break;
      row = base + (entry << shift);
    }
    pass->src = src;
    pass->dst = dst;
    if (!Traits::IsExit(entry)) break;  // the end of the input
    int exit = Traits::Code(entry);
    uint8_t* const out = pass->dst;  // just after the copy of b
    bool replaced = true;            // by one of the direct exits
    switch (exit) {
      case kExitReplace1:
        out[-1] = Low(below(b, 1));
        break;
      case kExitReplace2:
        out[-2] = Traits::kWide ? High(below(b, 1)) : Low(below(b, 2));
        out[-1] = Low(below(b, 1));
        break;
      case kExitReplace3:
        out[-3] = Low(below(b, Traits::kWide ? 2 : 3));
        out[-2] = Traits::kWide ? High(below(b, 1)) : Low(below(b, 2));
        out[-1] = Low(below(b, 1));
        break;
      case kExitReplace21:
        out[-2] = Low(below(b, 1));
        pass->dst -= 1;
        pass->Shrink(pass->src, 1);
        break;
      case kExitReplace31:
        out[-3] = Low(below(b, 1));
        pass->dst -= 2;
        pass->Shrink(pass->src, 2);
        break;
      case kExitReplace32:
        out[-3] = Traits::kWide ? High(below(b, 1)) : Low(below(b, 2));
        out[-2] = Low(below(b, 1));
        pass->dst -= 1;
        pass->Shrink(pass->src, 1);
        break;
      case kExitReplace1Initial:
        out[-1] = Low(row[b + 256]);
        break;
      case kExitRemap1:
      case kExitRemap2:
      case kExitRemapKana: {
        replaced = false;
        if (Traits::kWide && exit == kExitRemapKana) break;  // ends the pass
        uint32_t index = Low(below(b, 1));
        if (exit == kExitRemap2) {
          index = Traits::kWide ? below(b, 1) : Low(below(b, 2)) * 256u + index;
        }
        const RemapEntry* remap = &table.remap_entries[index];
        if ((remap->add_count & 0x80) != 0 && !pass->plain_text) ++remap;
        const int removed = remap->delete_count & 0x7F;
        const int added = remap->add_count & 0x7F;
        if ((pass->out_limit - pass->dst) + removed - added <
            pass->limit - pass->src) {
          exit = kExitDstFull;
          break;
        }
        const uint8_t* replacement = table.remap_bytes + remap->bytes_offset;
        pass->dst -= removed;
        std::memcpy(pass->dst, replacement, added);
        pass->dst += added;
        if (removed < added) pass->Grow(pass->src, added - removed);
        if (added < removed) pass->Shrink(pass->src, removed - added);
        ++pass->changed;
        row = base;
        if ((remap->delete_count & 0x80) != 0) {
          const uint8_t* next = replacement + added;
          const uint32_t state =
              Traits::kWide ? (uint32_t{next[0]} << 8) | next[1] : next[0];
          row = base + (state << shift);
        } else if (exit == kExitRemapKana) {
          FoldVoicedMark(b, pass);
        }
        continue;
      }
      default:
        replaced = false;
        break;
    }
    if (replaced) {
      ++pass->changed;
      row = base;
      continue;
    }
    // The pass ends before the character in progress.
    if (in_initial_row()) {
      --pass->src;
      --pass->dst;
    } else {
      pass->GiveBackCharacter(pass->src - 1);
    }
    pass->CopyUpTo(pass->src);
    return exit;
  }
  int exit = kExitOK;
  if (!in_initial_row()) {
    pass->GiveBackCharacter(pass->limit);
    exit = kExitBadUTF8;
  }
  pass->CopyUpTo(pass->src);
  return exit;
}

}  // namespace

int GenericReplace(const UTF8StateTable& table, absl::string_view source,
                   char* destination, int32_t capacity, bool plain_text,
                   int32_t* bytes_consumed, int32_t* bytes_filled,
                   int32_t* chars_changed, OffsetMap* offset_map) {
  *bytes_consumed = *bytes_filled = *chars_changed = 0;
  if (capacity < static_cast<int64_t>(source.size())) return kExitDstFull;
  ReplacePass pass(source, destination, capacity, plain_text, offset_map);
  const int e = RunPass(table, &pass);
  pass.StoreCounts(bytes_consumed, bytes_filled, chars_changed);
  BASE_CHECK(kFile, (e != kExitDoAgain) || (*bytes_consumed > 0))
      << "Internal error: GenericReplace source pointer did not advance.";
  return e;
}

int GenericReplace2(const UTF8StateTable2& table, absl::string_view source,
                    char* destination, int32_t capacity, bool plain_text,
                    int32_t* bytes_consumed, int32_t* bytes_filled,
                    int32_t* chars_changed, OffsetMap* offset_map) {
  *bytes_consumed = *bytes_filled = *chars_changed = 0;
  if (capacity < static_cast<int64_t>(source.size())) return kExitDstFull;
  int e;
  do {
    ReplacePass pass(source.substr(*bytes_consumed),
                     destination + *bytes_filled, capacity - *bytes_filled,
                     plain_text, offset_map);
    e = RunPass(table, &pass);
    int32_t consumed, filled, changed;
    pass.StoreCounts(&consumed, &filled, &changed);
    *bytes_consumed += consumed;
    *bytes_filled += filled;
    *chars_changed += changed;
    BASE_CHECK(kFile, (e != kExitDoAgain) || (consumed > 0))
        << "Internal error: GenericReplace2 source pointer did not advance.";
  } while (e == kExitDoAgain);
  return e;
}

int GenericReplaceAll(const UTF8StateTable& table, absl::string_view source,
                      char* destination, int32_t capacity, bool plain_text,
                      int32_t* bytes_consumed, int32_t* bytes_filled,
                      int32_t* chars_changed, OffsetMap* offset_map) {
  *bytes_consumed = *bytes_filled = *chars_changed = 0;
  int e;
  do {
    int32_t consumed, filled, changed;
    e = GenericReplace(table, source.substr(*bytes_consumed),
                       destination + *bytes_filled, capacity - *bytes_filled,
                       plain_text, &consumed, &filled, &changed, offset_map);
    *bytes_consumed += consumed;
    *bytes_filled += filled;
    *chars_changed += changed;
  } while (e == kExitDoAgain);
  return e;
}

int AsciiLowerFastPath(const char* source, int32_t length, char* destination,
                       int32_t capacity, int32_t* bytes_consumed,
                       int32_t* bytes_filled, int32_t* chars_changed) {
  *bytes_consumed = *bytes_filled = *chars_changed = 0;
  if (capacity < length) return kExitDstFull;
  const auto* const start = reinterpret_cast<const uint8_t*>(source);
  const uint8_t* const limit = start + (length > 0 ? length : 0);
  const uint8_t* src = start;
  auto* dst = reinterpret_cast<uint8_t*>(destination);
  int32_t changed = 0;
  auto lower = [&changed](uint8_t byte) -> uint8_t {
    if (byte < 'A' || byte > 'Z') return byte;
    ++changed;
    return static_cast<uint8_t>(byte + ('a' - 'A'));
  };
  while ((reinterpret_cast<uintptr_t>(dst) & 3) != 0 && src < limit &&
         *src < 0x80) {
    *dst++ = lower(*src++);
  }
  while (limit - src >= 4) {
    const uint32_t word = utf8_internal::LoadWord32(src);
    if ((word & 0x80808080) != 0) break;
    if ((word & 0x20202020) == 0x20202020) {
      std::memcpy(dst, src, 4);  // no capital letter among them
    } else {
      for (int i = 0; i < 4; ++i) dst[i] = lower(src[i]);
    }
    src += 4;
    dst += 4;
  }
  while (src < limit && *src < 0x80) *dst++ = lower(*src++);
  *bytes_consumed = *bytes_filled = static_cast<int32_t>(src - start);
  *chars_changed = changed;
  return limit - src < 4 ? kExitOK : kExitDoAgain;
}
