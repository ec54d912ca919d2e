/*
 * Trims a cut-short UTF-8 tail by walking back to its lead byte and comparing the bytes present
 * with the length the lead byte's leading ones announce.
 */
#include "client/base/text_util.h"

namespace pelko {
namespace {

bool IsContinuationByte(char byte) { return CountLeadingOnes(byte) == 1; }

}  // namespace

void TrimIncompleteUtf8Tail(std::string* text) {
  std::size_t lead = text->size();
  while (lead > 0 && IsContinuationByte((*text)[lead - 1])) --lead;
  if (lead == 0) return;  // empty, or continuation bytes only
  --lead;
  const int ones = CountLeadingOnes((*text)[lead]);
  if (ones == 0) {
    text->resize(lead + 1);
    return;
  }
  const std::size_t announced = static_cast<std::size_t>(ones - 1);
  // size - lead counts the lead byte and the bytes after it: "abc\xE2\x82" gives lead 3 and ones
  // 3, so 2 <= 2 and "abc" remains.
  if (text->size() - lead <= announced) text->resize(lead);
}

int CountLeadingOnes(char byte) {
  int count = 0;
  for (unsigned bits = static_cast<unsigned char>(byte); bits & 0x80;
       bits = (bits << 1) & 0xFF) {
    ++count;
  }
  return count;
}

bool IsTrueString(const std::string& text) {
  return text == "1" || text == "on" || text == "yes" || text == "true";
}

}  // namespace pelko
