// Writes util/utf8/internal/utf8_replace_tables.cc: the replace tables of the
// case transforms (full case folding, simple lowercase, lowercase with
// width folding, lowercase with width and kana folding, simple uppercase
// and titlecase) and the scan and replace pairs of the width transforms
// (full width to ASCII, full-width alphanumerics to ASCII, katakana to half
// width), from this machine's ICU data cut back to Unicode 13.0 by
// character age (code points and mapping targets that are newer are left
// out). Checks the layout invariants of the tables before it writes.
//
//   replace_tables_generator OUTPUT          writes the tables to OUTPUT
//   replace_tables_generator --check FILE    exits 1 unless FILE is up to date
//
// The build's `replace_tables` target regenerates the committed file.
//
// Layout: 1-byte entries, rows of 64 (row_shift 6) but the 256-entry row
// of state 0. A state's continuation-byte entries sit 128 entries into its
// row, so state s lives in block s + 2 of 64 entries; a state with exits
// keeps their data in the blocks after its own, so it takes two or three
// state numbers. ASCII letters change by kExitReplace1Initial, characters
// whose change keeps all but their last byte by kExitReplace1, the others
// by remap records (kExitRemap2, or kExitRemapKana for the half-width
// katakana that take a voiced mark). Scan tables have rows of 256 and
// stop with kExitReject at the first character their replace table
// changes.

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>
#include <unicode/uversion.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "tools/unicode/generated_file_main.h"

namespace {

constexpr UVersionInfo kTableVersion = {13, 0, 0, 0};
constexpr UChar32 kMaxCodePoint = 0x10FFFF;

// Exit codes, as util/utf8/internal/utf8statetable.h has them.
constexpr int kExitBadUTF8 = 240;
constexpr int kExitReject = 242;
constexpr int kExitReplace1 = 243;
constexpr int kExitRemap2 = 250;
constexpr int kExitReplace1Initial = 251;
constexpr int kExitRemapKana = 252;

constexpr int kRowShift = 6;
constexpr int kRow = 1 << kRowShift;
constexpr int kFirstState = 10;  // blocks 0 to 11: state 0 and its data
constexpr int kMaxState = 239;

bool NoNewerThanTableVersion(UChar32 c) {
  UVersionInfo age;
  u_charAge(c, age);
  return std::memcmp(age, kTableVersion, sizeof(age)) <= 0;
}

std::string Utf8(const icu::UnicodeString& text) {
  std::string out;
  text.toUTF8String(out);
  return out;
}

std::string Utf8(UChar32 c) { return Utf8(icu::UnicodeString(c)); }

// Whether every character of `text` is of the table version.
bool AllOfTableVersion(const icu::UnicodeString& text) {
  for (int32_t i = 0; i < text.length();) {
    const UChar32 c = text.char32At(i);
    if (!NoNewerThanTableVersion(c)) return false;
    i += U16_LENGTH(c);
  }
  return true;
}

struct Mapping {
  std::string to;
  std::string alternate;  // for text that is not plain, when not empty
  bool kana = false;      // takes the half-width voiced-mark rule
};

// Code point to its replacement, for the code points that change.
using MappingSet = std::map<UChar32, Mapping>;

// Adds `map(c)` for every code point of the table version whose mapping
// differs and is of the table version too.
template <typename Map>
void AddMappings(MappingSet* set, Map map) {
  for (UChar32 c = 0; c <= kMaxCodePoint; ++c) {
    if (!NoNewerThanTableVersion(c) || (c >= 0xD800 && c <= 0xDFFF)) continue;
    const icu::UnicodeString to = map(c);
    if (to == icu::UnicodeString(c) || !AllOfTableVersion(to)) continue;
    (*set)[c] = {Utf8(to), "", false};
  }
}

icu::UnicodeString FullFold(UChar32 c) {
  icu::UnicodeString text(c);
  text.foldCase(U_FOLD_CASE_DEFAULT);
  return text;
}

MappingSet SimpleMappings(UChar32 (*map)(UChar32)) {
  MappingSet set;
  AddMappings(&set, [map](UChar32 c) { return icu::UnicodeString(map(c)); });
  return set;
}

// Full-width digits and letters to ASCII digits and lowercase letters.
void AddWidthFolding(MappingSet* set) {
  auto fold = [set](UChar32 first, UChar32 last, char ascii_first) {
    for (UChar32 c = first; c <= last; ++c) {
      const char ascii = static_cast<char>(ascii_first + (c - first));
      set->insert_or_assign(c, Mapping{std::string(1, ascii), "", false});
    }
  };
  fold(0xFF10, 0xFF19, '0');
  fold(0xFF21, 0xFF3A, 'a');
  fold(0xFF41, 0xFF5A, 'a');
}

// The character's own compatibility decomposition, one level deep (not
// the full recursive one): U+FFE3 is U+00AF, not a space and a combining
// macron. The character itself when it has none.
icu::UnicodeString Decomposition(UChar32 c) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfkd = icu::Normalizer2::getNFKDInstance(status);
  if (U_FAILURE(status)) throw std::runtime_error("no NFKD data");
  icu::UnicodeString decomposition;
  if (!nfkd->getRawDecomposition(c, decomposition)) {
    return icu::UnicodeString(c);
  }
  return decomposition;
}

bool HasDecompositionType(UChar32 c, UDecompositionType type) {
  return u_getIntPropertyValue(c, UCHAR_DECOMPOSITION_TYPE) == type;
}

// Half-width forms to their narrow compatibility decompositions; the
// letters that take a voiced mark carry the voiced-mark rule.
void AddKanaFolding(MappingSet* set) {
  for (UChar32 c = 0xFF65; c <= 0xFF9F; ++c) {
    if (!HasDecompositionType(c, U_DT_NARROW)) continue;
    const bool voiced = c == 0xFF73 || (c >= 0xFF76 && c <= 0xFF84) ||
                        (c >= 0xFF8A && c <= 0xFF8E);
    set->insert_or_assign(c, Mapping{Utf8(Decomposition(c)), "", voiced});
  }
}

// The wide characters are exactly U+3000, U+FF01 to U+FF60 and U+FFE0 to
// U+FFE6, each mapped to its raw decomposition as ICU gives it.
void CheckWideBlock(const MappingSet& set) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfkd = icu::Normalizer2::getNFKDInstance(status);
  if (U_FAILURE(status)) throw std::runtime_error("no NFKD data");
  std::vector<UChar32> block = {0x3000};
  for (UChar32 c = 0xFF01; c <= 0xFF60; ++c) block.push_back(c);
  for (UChar32 c = 0xFFE0; c <= 0xFFE6; ++c) block.push_back(c);
  if (set.size() != block.size()) {
    throw std::runtime_error("wide block of " + std::to_string(set.size()) +
                             " characters");
  }
  for (UChar32 c : block) {
    icu::UnicodeString raw;
    const auto mapping = set.find(c);
    if (mapping == set.end() || !nfkd->getRawDecomposition(c, raw) ||
        mapping->second.to != Utf8(raw)) {
      throw std::runtime_error("wide character " + std::to_string(c) +
                               " not mapped to its raw decomposition");
    }
  }
}

// Characters with a wide decomposition to it; in markup the ASCII
// characters that need it become entities.
MappingSet FullWidthToAscii() {
  MappingSet set;
  const std::map<UChar32, std::string> kEntities = {{0xFF02, "&quot;"},
                                                    {0xFF06, "&amp;"},
                                                    {0xFF07, "&apos;"},
                                                    {0xFF1C, "&lt;"},
                                                    {0xFF1E, "&gt;"}};
  for (UChar32 c = 0x3000; c <= 0xFFFF; ++c) {
    if (!NoNewerThanTableVersion(c) || !HasDecompositionType(c, U_DT_WIDE)) {
      continue;
    }
    const auto entity = kEntities.find(c);
    set[c] = {Utf8(Decomposition(c)),
              entity != kEntities.end() ? entity->second : "", false};
  }
  CheckWideBlock(set);
  return set;
}

// Full-width digits and letters to ASCII, case kept.
MappingSet FullWidthAlnumToAscii() {
  MappingSet set;
  for (UChar32 c = 0xFF10; c <= 0xFF5A; ++c) {
    const UChar32 ascii = c - 0xFF10 + '0';
    if (u_isalnum(ascii) && ascii < 0x80) set[c] = {Utf8(ascii), "", false};
  }
  return set;
}

// The narrow decompositions of the half-width forms back to those forms;
// katakana with a voiced or semi-voiced mark to the half-width letter and
// the half-width mark.
MappingSet KatakanaToHalfWidth() {
  MappingSet set;
  for (UChar32 c = 0xFF61; c <= 0xFF9F; ++c) {
    if (!HasDecompositionType(c, U_DT_NARROW)) continue;
    const icu::UnicodeString wide = Decomposition(c);
    set[wide.char32At(0)] = {Utf8(c), "", false};
  }
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
  for (UChar32 c = 0x30A0; c <= 0x30FF; ++c) {
    icu::UnicodeString parts;
    if (!nfd->getDecomposition(c, parts) || parts.length() != 2) continue;
    const auto letter = set.find(parts.char32At(0));
    const auto mark = set.find(parts.char32At(1));
    if (letter == set.end() || mark == set.end()) continue;
    set[c] = {letter->second.to + mark->second.to, "", false};
  }
  set[0x300E] = {Utf8(0xFF62), "", false};
  set[0x300F] = {Utf8(0xFF63), "", false};
  set[0x309B] = {Utf8(0xFF9E), "", false};
  set[0x309C] = {Utf8(0xFF9F), "", false};
  return set;
}

struct RemapRecord {
  int delete_count;
  int add_count;
  int bytes_offset;
};

struct BuiltTable {
  std::vector<uint8_t> states;
  std::vector<RemapRecord> remaps;
  std::string remap_bytes;
};

// Lays out the replace table of `mappings` and checks that no entry is
// claimed twice.
class TableBuilder {
 public:
  explicit TableBuilder(const MappingSet& mappings) : mappings_(mappings) {}

  BuiltTable Build() {
    AddRemapRecords();
    CollectPrefixes();
    NumberStates();
    FillInitialRow();
    for (const auto& [prefix, state] : states_) FillRow(prefix, state);
    for (int remaining = 1; remaining <= 3; ++remaining) {
      for (int b = 0x80; b <= 0xBF; ++b) {
        Claim(Cell(pass_through_[remaining], b),
              remaining == 1 ? 0 : pass_through_[remaining - 1]);
      }
    }
    BuiltTable table;
    for (int value : cells_) {
      table.states.push_back(
          static_cast<uint8_t>(value < 0 ? kExitBadUTF8 : value));
    }
    table.remaps = remaps_;
    table.remap_bytes = remap_bytes_;
    return table;
  }

 private:
  // The entry of byte b in the row of state s.
  static int Cell(int state, int b) { return state * kRow + b; }

  void Claim(int cell, int value) {
    if (cell >= static_cast<int>(cells_.size())) cells_.resize(cell + 1, -1);
    if (cells_[cell] >= 0 && cells_[cell] != value) {
      throw std::runtime_error("entry " + std::to_string(cell) +
                               " claimed twice");
    }
    cells_[cell] = value;
  }

  int AddRemap(int delete_count, const std::string& bytes, int add_flags) {
    remaps_.push_back({delete_count, static_cast<int>(bytes.size()) | add_flags,
                       static_cast<int>(remap_bytes_.size())});
    remap_bytes_ += bytes;
    return static_cast<int>(remaps_.size()) - 1;
  }

  // Kana records first: their index is one byte.
  void AddRemapRecords() {
    for (bool kana : {true, false}) {
      for (const auto& [c, mapping] : mappings_) {
        if (mapping.kana != kana || !NeedsRemap(c, mapping)) continue;
        const int length = static_cast<int>(Utf8(c).size());
        if (mapping.alternate.empty()) {
          remap_index_[c] = AddRemap(length, mapping.to, 0);
        } else {
          remap_index_[c] = AddRemap(length, mapping.to, 0x80);
          AddRemap(length, mapping.alternate, 0);
        }
        if (kana && remap_index_[c] > 0xFF) {
          throw std::runtime_error("kana record beyond an 8-bit index");
        }
      }
    }
    if (remap_bytes_.size() > 0xFFFF) throw std::runtime_error("remap bytes");
  }

  // Whether the replacement of `c` needs a remap record rather than a
  // direct exit.
  static bool NeedsRemap(UChar32 c, const Mapping& mapping) {
    if (mapping.kana || !mapping.alternate.empty()) return true;
    const std::string from = Utf8(c);
    if (from.size() != mapping.to.size()) return true;
    return from.compare(0, from.size() - 1, mapping.to, 0, from.size() - 1) !=
           0;
  }

  void CollectPrefixes() {
    for (const auto& [c, mapping] : mappings_) {
      const std::string from = Utf8(c);
      for (size_t length = 1; length < from.size(); ++length) {
        states_.emplace(from.substr(0, length), 0);
      }
    }
  }

  // State numbers in order of the prefixes; a state with exits leaves the
  // blocks after its own to their data.
  void NumberStates() {
    int next = kFirstState;
    for (auto& [prefix, state] : states_) {
      state = next;
      next += 1 + DataRows(prefix);
    }
    for (int remaining = 1; remaining <= 3; ++remaining) {
      pass_through_[remaining] = next++;
    }
    if (next - 1 > kMaxState) {
      throw std::runtime_error("too many states: " + std::to_string(next - 1));
    }
  }

  // The rows of exit data that the state of `prefix` needs: 0, 1 or 2.
  int DataRows(const std::string& prefix) const {
    int rows = 0;
    for (const auto& [c, mapping] : mappings_) {
      const std::string from = Utf8(c);
      if (from.size() != prefix.size() + 1 ||
          from.compare(0, prefix.size(), prefix) != 0) {
        continue;
      }
      rows = std::max(rows, NeedsRemap(c, mapping) ? 2 : 1);
    }
    return rows;
  }

  // The bytes a character takes by its first byte.
  static int SequenceLength(uint8_t first) {
    return first < 0x80 ? 1 : first < 0xE0 ? 2 : first < 0xF0 ? 3 : 4;
  }

  // The entry for byte b after `prefix`, when b neither exits nor leads to
  // a state of its own.
  int PlainNext(const std::string& prefix, uint8_t b) const {
    const std::string next = prefix + static_cast<char>(b);
    const int remaining = SequenceLength(static_cast<uint8_t>(next[0])) -
                          static_cast<int>(next.size());
    return remaining == 0 ? 0 : pass_through_.at(remaining);
  }

  // The entry for byte b after `prefix`, and the exit data in `state`'s
  // rows below when b ends a character that changes.
  void FillEntry(const std::string& prefix, int state, uint8_t b, int cell,
                 int row_length) {
    const std::string next = prefix + static_cast<char>(b);
    const auto child = states_.find(next);
    if (child != states_.end()) {
      Claim(cell, child->second);
      return;
    }
    UChar32 c = -1;
    if (SequenceLength(static_cast<uint8_t>(next[0])) ==
        static_cast<int>(next.size())) {
      int32_t offset = 0;
      U8_NEXT(reinterpret_cast<const uint8_t*>(next.data()), offset,
              static_cast<int32_t>(next.size()), c);
    }
    const auto mapping = mappings_.find(c);
    if (mapping == mappings_.end()) {
      Claim(cell, PlainNext(prefix, b));
      return;
    }
    const int initial = state == 0;
    const int stride = initial ? 256 : row_length;
    if (!NeedsRemap(c, mapping->second)) {
      Claim(cell, initial ? kExitReplace1Initial : kExitReplace1);
      Claim(cell + stride, static_cast<uint8_t>(mapping->second.to.back()));
      return;
    }
    const int index = remap_index_.at(c);
    if (mapping->second.kana) {
      Claim(cell, kExitRemapKana);
      Claim(cell + stride, index);
      return;
    }
    Claim(cell, kExitRemap2);
    Claim(cell + stride, index & 0xFF);
    Claim(cell + 2 * stride, index >> 8);
  }

  void FillInitialRow() {
    for (int b = 0; b < 256; ++b) {
      if (b >= 0x80 && (b < 0xC2 || b > 0xF4)) {
        Claim(b, kExitBadUTF8);
      } else {
        FillEntry("", 0, static_cast<uint8_t>(b), b, 256);
      }
    }
  }

  void FillRow(const std::string& prefix, int state) {
    for (int b = 0x80; b <= 0xBF; ++b) {
      FillEntry(prefix, state, static_cast<uint8_t>(b), Cell(state, b), kRow);
    }
  }

  const MappingSet& mappings_;
  std::map<std::string, int> states_;  // prefix to state number
  std::map<int, int> pass_through_;    // remaining bytes to state number
  std::map<UChar32, int> remap_index_;
  std::vector<RemapRecord> remaps_;
  std::string remap_bytes_;
  std::vector<int> cells_;
};

// The scan table of `mappings`: rows of 256, kExitReject at the last byte
// of every character that changes.
std::vector<uint8_t> BuildScanTable(const MappingSet& mappings) {
  std::map<std::string, int> states;
  std::set<std::string> changing;
  for (const auto& [c, mapping] : mappings) {
    const std::string from = Utf8(c);
    changing.insert(from);
    for (size_t length = 1; length < from.size(); ++length) {
      states.emplace(from.substr(0, length), 0);
    }
  }
  int next = 1;
  for (auto& [prefix, state] : states) state = next++;
  const int pass_through[4] = {0, next, next + 1, next + 2};
  if (next + 2 > kMaxState) throw std::runtime_error("too many scan states");
  std::vector<uint8_t> rows((next + 3) * 256, kExitBadUTF8);
  auto entry = [&](const std::string& prefix, uint8_t b) -> int {
    const std::string text = prefix + static_cast<char>(b);
    if (changing.count(text) != 0) return kExitReject;
    const auto child = states.find(text);
    if (child != states.end()) return child->second;
    const int first = static_cast<uint8_t>(text[0]);
    const int length = first < 0x80   ? 1
                       : first < 0xE0 ? 2
                       : first < 0xF0 ? 3
                                      : 4;
    const int remaining = length - static_cast<int>(text.size());
    return remaining == 0 ? 0 : pass_through[remaining];
  };
  for (int b = 0; b < 256; ++b) {
    if (b < 0x80 || (b >= 0xC2 && b <= 0xF4)) rows[b] = entry("", b);
  }
  for (const auto& [prefix, state] : states) {
    for (int b = 0x80; b <= 0xBF; ++b) rows[state * 256 + b] = entry(prefix, b);
  }
  for (int remaining = 1; remaining <= 3; ++remaining) {
    for (int b = 0x80; b <= 0xBF; ++b) {
      rows[pass_through[remaining] * 256 + b] =
          remaining == 1 ? 0 : pass_through[remaining - 1];
    }
  }
  return rows;
}

void WriteBytes(std::ostream& out, const std::string& name,
                const std::vector<uint8_t>& bytes) {
  out << "constexpr uint8_t " << name << "[] = {";
  for (size_t i = 0; i < bytes.size(); ++i) {
    out << (i % 16 == 0 ? "\n    " : " ") << static_cast<int>(bytes[i]) << ",";
  }
  out << "\n};\n\n";
}

struct TableDefinition {
  std::string name;
  MappingSet mappings;
  uint32_t fast_low;
  uint32_t fast_high;
};

void WriteTable(std::ostream& arrays, std::ostream& descriptors,
                const TableDefinition& definition) {
  const BuiltTable table = TableBuilder(definition.mappings).Build();
  const std::string stem = definition.name.substr(1);
  WriteBytes(arrays, "k" + stem + "States", table.states);
  arrays << "constexpr RemapEntry k" << stem << "Remaps[] = {";
  for (size_t i = 0; i < table.remaps.size(); ++i) {
    const RemapRecord& r = table.remaps[i];
    arrays << (i % 4 == 0 ? "\n    " : " ") << "{" << r.delete_count << ", "
           << r.add_count << ", " << r.bytes_offset << "},";
  }
  if (table.remaps.empty()) arrays << "{0, 0, 0}";
  arrays << "\n};\n\n";
  WriteBytes(
      arrays, "k" + stem + "RemapBytes",
      std::vector<uint8_t>(table.remap_bytes.begin(), table.remap_bytes.end()));
  char fast[64];
  std::snprintf(fast, sizeof(fast), "0x%08X, 0x%08X", definition.fast_low,
                definition.fast_high);
  descriptors << "\nconst UTF8StateTable " << definition.name << " = {\n"
              << "    0, 256, " << table.states.size() << ", 12, " << kRowShift
              << ", 1, " << fast << ",\n"
              << "    k" << stem << "States, k" << stem << "Remaps, k" << stem
              << "RemapBytes, kNoFastFlags};\n";
}

// A scan table and its replace table. Scan tables take the fast path over
// every byte below 0x80: the flags must mark no byte that the word test
// with L = 0x20, H = 0 lets through.
void WriteScanPair(std::ostream& arrays, std::ostream& descriptors,
                   const TableDefinition& definition) {
  for (int b = 0; b < 256; ++b) {
    const bool flagged = b >= 0x80;
    const bool passes_word_test = b >= 0x20 && b < 0x80;
    if (flagged && passes_word_test) throw std::runtime_error("fast flags");
  }
  const std::vector<uint8_t> scan = BuildScanTable(definition.mappings);
  const std::string stem = definition.name.substr(1);
  WriteBytes(arrays, "k" + stem + "ScanStates", scan);
  descriptors << "\nconst UTF8StateTable " << definition.name << "Scan = {\n"
              << "    0, 256, " << scan.size() << ", 0, 8, 1, 0x20202020, 0,\n"
              << "    k" << stem << "ScanStates, nullptr, nullptr, "
              << "kHighBytes};\n";
  WriteTable(arrays, descriptors,
             {definition.name + "Replace", definition.mappings,
              definition.fast_low, definition.fast_high});
}

std::string Generate() {
  std::vector<TableDefinition> definitions;
  MappingSet fold;
  AddMappings(&fold, FullFold);
  definitions.push_back({"kFoldCaseTable", fold, 0x5B5B5B5B, 0});
  MappingSet lower = SimpleMappings(u_tolower);
  definitions.push_back({"kLowerCaseTable", lower, 0x5B5B5B5B, 0});
  MappingSet width = lower;
  AddWidthFolding(&width);
  definitions.push_back({"kLowerCaseWidthTable", width, 0x5B5B5B5B, 0});
  MappingSet kana = width;
  AddKanaFolding(&kana);
  definitions.push_back({"kLowerCaseWidthKanaTable", kana, 0x5B5B5B5B, 0});
  definitions.push_back(
      {"kUpperCaseTable", SimpleMappings(u_toupper), 0x20202020, 0x1F1F1F1F});
  definitions.push_back(
      {"kTitleCaseTable", SimpleMappings(u_totitle), 0x20202020, 0x1F1F1F1F});

  std::ostringstream arrays;
  std::ostringstream descriptors;
  for (const TableDefinition& definition : definitions)
    WriteTable(arrays, descriptors, definition);
  const TableDefinition pairs[] = {
      {"kFullWidthToAscii", FullWidthToAscii(), 0x20202020, 0},
      {"kFullWidthAlnumToAscii", FullWidthAlnumToAscii(), 0x20202020, 0},
      {"kKatakanaToHalfWidth", KatakanaToHalfWidth(), 0x20202020, 0},
  };
  for (const TableDefinition& definition : pairs)
    WriteScanPair(arrays, descriptors, definition);
  std::ostringstream out;
  out << "// Generated by tools/unicode/replace_tables_generator from ICU "
      << U_ICU_VERSION << " data,\n"
      << "// cut back to Unicode 13.0 by character age. Do not edit.\n\n"
      << "#include \"util/utf8/internal/utf8_replace_tables.h\"\n\n"
      << "#include <cstdint>\n\n"
      << "namespace utf8_internal {\nnamespace {\n\n"
      << "// Replace tables run no fast path; scan tables hand every byte\n"
      << "// from 0x80 up to their automaton.\n"
      << "constexpr uint8_t kNoFastFlags[256] = {};\n"
      << "constexpr uint8_t kHighBytes[256] = {\n"
      << "    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,\n"
      << "    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,\n"
      << "    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,\n"
      << "    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,\n"
      << "    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,\n"
      << "    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,\n"
      << "    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,\n"
      << "    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,\n"
      << "    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,\n"
      << "    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,\n"
      << "    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,\n"
      << "    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,\n"
      << "    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,\n"
      << "    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,\n"
      << "    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,\n"
      << "    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};\n\n"
      << arrays.str() << "}  // namespace\n"
      << descriptors.str() << "\n}  // namespace utf8_internal\n";
  return out.str();
}

}  // namespace

int main(int argc, char** argv) {
  return GeneratedFileMain(argc, argv, "replace_tables", Generate);
}
