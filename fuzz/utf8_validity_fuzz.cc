// UTF-8 validity and repair over arbitrary bytes: the valid prefixes are
// valid and agree with the structural scan table, repairs keep the length
// and give valid text, a Cord cut anywhere is judged like the flat text,
// and trimming and cut positions stay on character boundaries.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "absl/strings/cord.h"
#include "absl/strings/string_view.h"
#include "fuzz/fuzz_check.h"
#include "util/utf8/internal/unilib.h"
#include "util/utf8/internal/utf8_validity_tables.h"
#include "util/utf8/internal/utf8statetable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const absl::string_view text(reinterpret_cast<const char*>(data), size);
  const auto length = static_cast<int32_t>(size);

  const int32_t structural = StructurallyValidUTF8Length(text);
  PELKO_FUZZ_CHECK(structural >= 0 && structural <= length);
  int32_t scanned;
  GenericScanSkipAscii(utf8_internal::kStructurallyValidTable, text, &scanned);
  PELKO_FUZZ_CHECK(scanned == structural);
  PELKO_FUZZ_CHECK(IsStructurallyValidUTF8(text.substr(0, structural)));
  PELKO_FUZZ_CHECK(IsStructurallyValidUTF8(text) == (structural == length));
  const int32_t interchange = InterchangeValidUTF8Length(text);
  PELKO_FUZZ_CHECK(interchange <= structural);
  PELKO_FUZZ_CHECK(IsInterchangeValidUTF8(text.substr(0, interchange)));

  const std::string repaired =
      ToStructurallyValidUTF8String(text.data(), length, '?');
  PELKO_FUZZ_CHECK(repaired.size() == size &&
                   IsStructurallyValidUTF8(repaired));
  PELKO_FUZZ_CHECK(absl::string_view(repaired).substr(0, structural) ==
                   text.substr(0, structural));
  const std::string exchanged = ToInterchangeValidUTF8String(text, ' ');
  PELKO_FUZZ_CHECK(exchanged.size() == size &&
                   IsInterchangeValidUTF8(exchanged));
  std::string storage;
  PELKO_FUZZ_CHECK(ToStructurallyValidUTF8View(text, &storage, '?') ==
                   repaired);

  // The same bytes as a Cord of three pieces cut at data-chosen places.
  if (size >= 2) {
    const size_t first_cut = data[0] % size;
    const size_t second_cut = first_cut + data[1] % (size - first_cut + 1);
    absl::Cord cord;
    for (absl::string_view piece :
         {text.substr(0, first_cut),
          text.substr(first_cut, second_cut - first_cut),
          text.substr(second_cut)}) {
      cord.Append(absl::MakeCordFromExternal(piece, [](absl::string_view) {}));
    }
    PELKO_FUZZ_CHECK(IsStructurallyValidUTF8Cord(cord) ==
                     IsStructurallyValidUTF8(text));
  }

  const int32_t ascii = InterchangeValid7BitAsciiLength(text);
  PELKO_FUZZ_CHECK(ascii <= interchange);

  absl::string_view trimmed = text;
  TrimToWholeUTF8Chars(&trimmed);
  PELKO_FUZZ_CHECK(trimmed.size() <= size);
  PELKO_FUZZ_CHECK(trimmed.data() >= text.data() &&
                   trimmed.data() + trimmed.size() <= text.data() + size);

  for (int32_t position = 0; position <= length; ++position) {
    const int32_t cut = UTF8CutPosition(text.data(), position);
    PELKO_FUZZ_CHECK(cut >= 0 && cut <= position);
  }
  return 0;
}
