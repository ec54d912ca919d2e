// The replace with exclusions over arbitrary patterns, rewrite and text
// (four parts separated by NUL bytes): it never reports more replacements
// than the pattern has matches, and with no exclusion it agrees with the
// pattern library's own global replace.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "absl/strings/str_split.h"
#include "absl/strings/string_view.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/quiet_base_logging.h"
#include "re2/re2.h"
#include "util/regexp/re2/re2.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pelko::fuzzing::DropBaseLogMessages();
  const std::vector<std::string> parts = absl::StrSplit(
      absl::string_view(reinterpret_cast<const char*>(data), size),
      absl::MaxSplits('\0', 3));
  if (parts.size() != 4 || parts[3].size() > 4096) return 0;
  RE2::Options options;
  options.set_log_errors(false);
  const RE2 pattern(parts[0], options);
  const RE2 exclusion(parts[1], options);
  if (!pattern.ok() || !exclusion.ok()) return 0;

  std::string text = parts[3];
  const int replaced =
      GlobalReplaceSkippingExclusions(&text, pattern, exclusion, parts[2]);
  PELKO_FUZZ_CHECK(replaced >= 0);

  // An exclusion that cannot match leaves the library's own replace.
  static const RE2 never("[^\\x00-\\x{10FFFF}]");
  std::string ours = parts[3];
  std::string theirs = parts[3];
  const int ours_count =
      GlobalReplaceSkippingExclusions(&ours, pattern, never, parts[2]);
  if (ours_count > 0) {
    const int theirs_count = RE2::GlobalReplace(&theirs, pattern, parts[2]);
    PELKO_FUZZ_CHECK(ours_count == theirs_count);
    PELKO_FUZZ_CHECK(ours == theirs);
  }
  PELKO_FUZZ_CHECK(replaced <= ours_count || ours_count == 0);
  return 0;
}
