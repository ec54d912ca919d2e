// key:value lists of arbitrary text: no key or value holds a separator, and
// an accepted list joins back to the text without its empty pieces.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "strings/join.h"
#include "strings/key_value_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<std::pair<std::string, std::string>> pairs;
  const bool ok = SplitKeyValuePairList(text, &pairs);
  std::string joined;
  std::vector<std::string> fields;
  for (const auto& [key, value] : pairs) {
    PELKO_FUZZ_CHECK(key.find_first_of(",:") == std::string::npos);
    PELKO_FUZZ_CHECK(value.find_first_of(",:") == std::string::npos);
    if (!joined.empty()) joined += ',';
    joined += key + ':' + value;
    fields.push_back(key);
    fields.push_back(value);
  }
  if (ok) {
    std::string compact;
    for (std::size_t i = 0; i < text.size(); ++i) {
      const bool empty_piece =
          text[i] == ',' && (compact.empty() || compact.back() == ',');
      if (!empty_piece) compact += text[i];
    }
    if (!compact.empty() && compact.back() == ',') compact.pop_back();
    PELKO_FUZZ_CHECK(joined == compact);
  }
  // The same fields as one CSV line: quoting never loses a byte.
  const std::string line = JoinCsvFields(fields);
  PELKO_FUZZ_CHECK(line.size() >= joined.size());
  return 0;
}
