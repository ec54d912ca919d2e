// Writes util/utf8/internal/rune_tables.cc: the letter, digit and case
// tables of the rune functions, taken from this machine's ICU data and cut
// back to Unicode 6.3 by character age (code points and mapping targets that
// are newer are left out).
//
//   rune_tables_generator OUTPUT          writes the tables to OUTPUT
//   rune_tables_generator --check FILE    exits 1 unless FILE is up to date
//
// The build's `rune_tables` target regenerates the committed file.

#include <unicode/uchar.h>
#include <unicode/uversion.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tools/unicode/generated_file_main.h"

namespace {

constexpr UChar32 kMaxRune = 0x10FFFF;
constexpr uint32_t kDeltaBias = 0x100000;
constexpr UVersionInfo kTableVersion = {6, 3, 0, 0};

bool NoNewerThanTableVersion(UChar32 c) {
  UVersionInfo age;
  u_charAge(c, age);
  return std::memcmp(age, kTableVersion, sizeof(age)) <= 0;
}

bool IsLetterCategory(UChar32 c) {
  return (U_GET_GC_MASK(c) & U_GC_L_MASK) != 0;
}

// The code points of the table version for which `member` holds.
std::vector<UChar32> CollectSet(const std::function<bool(UChar32)>& member) {
  std::vector<UChar32> set;
  for (UChar32 c = 0; c <= kMaxRune; ++c) {
    if (NoNewerThanTableVersion(c) && member(c)) set.push_back(c);
  }
  return set;
}

struct Mapping {
  UChar32 from;
  int32_t delta;
};

// The simple mappings of `map` between code points of the table version.
std::vector<Mapping> CollectMapping(UChar32 (*map)(UChar32)) {
  std::vector<Mapping> mappings;
  for (UChar32 c = 0; c <= kMaxRune; ++c) {
    const UChar32 to = map(c);
    if (to != c && NoNewerThanTableVersion(c) && NoNewerThanTableVersion(to)) {
      mappings.push_back({c, to - c});
    }
  }
  return mappings;
}

// Runs of consecutive entries with equal deltas go to `ranges` (low, high,
// delta); then runs with a stride of 2 to `alternating`; the rest to
// `singles`. A set is a mapping whose deltas are all 0, written without them.
struct SplitTable {
  std::vector<uint32_t> ranges;
  std::vector<uint32_t> alternating;
  std::vector<uint32_t> singles;
};

SplitTable Split(const std::vector<Mapping>& mappings, bool with_delta) {
  SplitTable table;
  auto emit = [&](std::vector<uint32_t>& out, const Mapping& first,
                  UChar32 last) {
    out.push_back(static_cast<uint32_t>(first.from));
    if (&out != &table.singles) out.push_back(static_cast<uint32_t>(last));
    if (with_delta)
      out.push_back(static_cast<uint32_t>(first.delta) + kDeltaBias);
  };
  std::vector<Mapping> rest;
  for (size_t i = 0; i < mappings.size();) {
    size_t j = i + 1;
    while (j < mappings.size() &&
           mappings[j].from == mappings[j - 1].from + 1 &&
           mappings[j].delta == mappings[i].delta) {
      ++j;
    }
    if (j - i >= 2) {
      emit(table.ranges, mappings[i], mappings[j - 1].from);
    } else {
      rest.push_back(mappings[i]);
    }
    i = j;
  }
  // Alternating runs must not overlap one another: lookups find one run by
  // binary search.
  UChar32 covered_to = -1;
  for (size_t i = 0; i < rest.size();) {
    size_t j = i + 1;
    if (rest[i].from > covered_to) {
      while (j < rest.size() && rest[j].from == rest[j - 1].from + 2 &&
             rest[j].delta == rest[i].delta) {
        ++j;
      }
    }
    if (j - i >= 3) {
      emit(table.alternating, rest[i], rest[j - 1].from);
      covered_to = rest[j - 1].from;
    } else {
      j = i + 1;
      emit(table.singles, rest[i], rest[i].from);
    }
    i = j;
  }
  return table;
}

void WriteArray(std::ostream& out, const std::string& name,
                const std::vector<uint32_t>& values) {
  out << "constexpr uint32_t " << name << "[] = {";
  if (values.empty()) out << "0";  // a zero-length array is not C++
  for (size_t i = 0; i < values.size(); ++i) {
    out << (i % 6 == 0 ? "\n    " : " ");
    char hex[16];
    std::snprintf(hex, sizeof(hex), "0x%06X,", values[i]);
    out << hex;
  }
  out << "\n};\n\n";
}

std::string Span(const std::string& name, size_t size) {
  return "{" + name + ", " + std::to_string(size) + "}";
}

// Writes the arrays of `table` to `arrays` and its descriptor to
// `descriptors`.
void WriteTable(std::ostream& arrays, std::ostream& descriptors,
                const std::string& name, const SplitTable& table,
                bool mapping) {
  const std::string stem = name.substr(1);
  WriteArray(arrays, "k" + stem + "Ranges", table.ranges);
  WriteArray(arrays, "k" + stem + "Alternating", table.alternating);
  WriteArray(arrays, "k" + stem + "Singles", table.singles);
  descriptors << "\nconst " << (mapping ? "RuneMappingTable " : "RuneSetTable ")
              << name << " = {\n    "
              << Span("k" + stem + "Ranges", table.ranges.size()) << ",\n    "
              << Span("k" + stem + "Alternating", table.alternating.size())
              << ",\n    " << Span("k" + stem + "Singles", table.singles.size())
              << "};\n";
}

std::vector<Mapping> AsSet(const std::vector<UChar32>& set) {
  std::vector<Mapping> mappings;
  for (UChar32 c : set) mappings.push_back({c, 0});
  return mappings;
}

void InRange(std::set<UChar32>& set, UChar32 low, UChar32 high) {
  for (UChar32 c = low; c <= high; ++c) set.insert(c);
}

std::string Generate() {
  const std::vector<UChar32> letters = CollectSet(IsLetterCategory);
  const std::vector<UChar32> digits = CollectSet(
      [](UChar32 c) { return u_charType(c) == U_DECIMAL_DIGIT_NUMBER; });
  std::set<UChar32> upper;
  for (UChar32 c : CollectSet(
           [](UChar32 c) { return u_charType(c) == U_UPPERCASE_LETTER; })) {
    upper.insert(c);
  }
  // Greek titlecase letters with a subscript, Roman numerals, circled letters.
  InRange(upper, 0x1F88, 0x1F8F);
  InRange(upper, 0x1F98, 0x1F9F);
  InRange(upper, 0x1FA8, 0x1FAF);
  upper.insert({0x1FBC, 0x1FCC, 0x1FFC});
  InRange(upper, 0x2160, 0x216F);
  InRange(upper, 0x24B6, 0x24CF);
  std::set<UChar32> lower;
  for (UChar32 c : CollectSet(
           [](UChar32 c) { return u_charType(c) == U_LOWERCASE_LETTER; })) {
    lower.insert(c);
  }
  InRange(lower, 0x2170, 0x217F);
  InRange(lower, 0x24D0, 0x24E9);

  std::ostringstream arrays;
  std::ostringstream descriptors;
  auto write_set = [&](const char* name, const std::vector<UChar32>& set) {
    WriteTable(arrays, descriptors, name, Split(AsSet(set), false), false);
  };
  auto write_mapping = [&](const char* name, UChar32 (*map)(UChar32)) {
    WriteTable(arrays, descriptors, name, Split(CollectMapping(map), true),
               true);
  };
  write_set("kAlphaRunes", letters);
  write_set("kDigitRunes", digits);
  write_set("kUpperRunes", {upper.begin(), upper.end()});
  write_set("kLowerRunes", {lower.begin(), lower.end()});
  write_mapping("kToUpperRunes", u_toupper);
  write_mapping("kToLowerRunes", u_tolower);
  write_mapping("kToTitleRunes", u_totitle);

  std::ostringstream out;
  out << "// Generated by tools/unicode/rune_tables_generator from ICU "
      << U_ICU_VERSION << " data,\n"
      << "// cut back to Unicode 6.3 by character age. Do not edit.\n\n"
      << "#include \"util/utf8/internal/rune_tables.h\"\n\n"
      << "#include <cstdint>\n\n"
      << "namespace utf8_internal {\nnamespace {\n\n"
      << arrays.str() << "}  // namespace\n"
      << descriptors.str() << "\n}  // namespace utf8_internal\n";
  return out.str();
}

}  // namespace

int main(int argc, char** argv) {
  return GeneratedFileMain(argc, argv, "rune_tables", Generate);
}
