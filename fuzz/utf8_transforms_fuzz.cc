// The case, width and escape transforms over arbitrary bytes: every result
// is valid UTF-8, the buffer forms agree with the string forms, offset maps
// span both texts, escapes are printable ASCII, and full width to ASCII maps
// each wide character to its own decomposition as ICU has it.

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "absl/strings/string_view.h"
#include "fuzz/fuzz_check.h"
#include "util/utf8/internal/case_replace.h"
#include "util/utf8/internal/offsetmap.h"
#include "util/utf8/internal/unilib.h"
#include "util/utf8/internal/utf8_transforms.h"

namespace {

// A buffer form with room for the whole result must give the string form.
template <typename BufferForm>
void CheckBufferForm(absl::string_view source, const std::string& expected,
                     BufferForm buffer_form) {
  std::string output(expected.size() + source.size() + 16, '\0');
  int32_t consumed, written;
  buffer_form(source.data(), static_cast<int32_t>(source.size()), output.data(),
              static_cast<int32_t>(output.size()), &consumed, &written);
  PELKO_FUZZ_CHECK(static_cast<size_t>(consumed) == source.size());
  PELKO_FUZZ_CHECK(output.compare(0, written, expected) == 0 &&
                   static_cast<size_t>(written) == expected.size());
}

// The markup form's entities, for the full-width characters that need one.
const char* Entity(UChar32 c) {
  switch (c) {
    case 0xFF02:
      return "&quot;";
    case 0xFF06:
      return "&amp;";
    case 0xFF07:
      return "&apos;";
    case 0xFF1C:
      return "&lt;";
    case 0xFF1E:
      return "&gt;";
    default:
      return nullptr;
  }
}

// Full width to ASCII as ICU would do it: every character of Unicode 13.0
// or earlier with a wide decomposition becomes its raw decomposition, or in
// markup its entity where it has one.
std::string WideToAsciiByIcu(const std::string& valid, bool plain_text) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfkd = icu::Normalizer2::getNFKDInstance(status);
  PELKO_FUZZ_CHECK(U_SUCCESS(status));
  constexpr UVersionInfo kTableVersion = {13, 0, 0, 0};
  std::string out;
  for (int32_t i = 0; i < static_cast<int32_t>(valid.size());) {
    const int32_t start = i;
    UChar32 c;
    U8_NEXT(valid.data(), i, static_cast<int32_t>(valid.size()), c);
    UVersionInfo age;
    u_charAge(c, age);
    icu::UnicodeString raw;
    if (!plain_text && Entity(c) != nullptr) {
      out += Entity(c);
    } else if (c >= 0 &&
               u_getIntPropertyValue(c, UCHAR_DECOMPOSITION_TYPE) ==
                   U_DT_WIDE &&
               std::memcmp(age, kTableVersion, sizeof(age)) <= 0 &&
               nfkd->getRawDecomposition(c, raw)) {
      raw.toUTF8String(out);
    } else {
      out.append(valid, start, i - start);
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const absl::string_view source(reinterpret_cast<const char*>(data), size);

  const std::string folded = FoldCaseUTF8String(source);
  PELKO_FUZZ_CHECK(IsStructurallyValidUTF8(folded));
  CheckBufferForm(source, folded, FoldCaseUTF8);
  PELKO_FUZZ_CHECK(FoldCaseUTF8String(folded) == folded);

  const std::string lowered = LowerCaseUTF8String(source);
  PELKO_FUZZ_CHECK(IsStructurallyValidUTF8(lowered));
  CheckBufferForm(source, lowered,
                  [](const char* s, int32_t n, char* d, int32_t c,
                     int32_t* consumed, int32_t* written) {
                    LowerCaseUTF8(s, n, d, c, consumed, written, nullptr);
                  });
  PELKO_FUZZ_CHECK(IsStructurallyValidUTF8(UpperCaseUTF8String(source)));
  PELKO_FUZZ_CHECK(IsStructurallyValidUTF8(TitleCaseUTF8String(source)));

  // What the transforms work on: invalid bytes become spaces.
  const std::string valid = ToStructurallyValidUTF8String(
      source.data(), static_cast<int32_t>(size), ' ');
  for (bool fold_kana : {false, true}) {
    OffsetMap map;
    const std::string width =
        LowerCaseFoldWidthUTF8String(source, fold_kana, &map);
    PELKO_FUZZ_CHECK(IsStructurallyValidUTF8(width));
    constexpr int32_t kFar = 1 << 30;
    PELKO_FUZZ_CHECK(map.MapForward(kFar) ==
                     static_cast<int32_t>(width.size()));
    PELKO_FUZZ_CHECK(map.MapBack(kFar) == static_cast<int32_t>(size));
    if (fold_kana) {
      std::string kana;
      LowerCaseWidthKanaToString(valid.data(),
                                 static_cast<int32_t>(valid.size()), &kana);
      PELKO_FUZZ_CHECK(kana == width);
    }
  }

  for (bool plain_text : {false, true}) {
    PELKO_FUZZ_CHECK(FullWidthToAsciiString(source, plain_text) ==
                     WideToAsciiByIcu(valid, plain_text));
  }
  const std::string alnum = FullWidthAlnumToAsciiString(source);
  PELKO_FUZZ_CHECK(IsStructurallyValidUTF8(alnum) && alnum.size() <= size);
  PELKO_FUZZ_CHECK(IsStructurallyValidUTF8(KatakanaToHalfWidthString(source)));

  const std::string escaped = EscapeUTF8String(source);
  for (char c : escaped) PELKO_FUZZ_CHECK(c >= 0x20 && c < 0x7F);
  CheckBufferForm(source, escaped, EscapeUTF8);
  return 0;
}
