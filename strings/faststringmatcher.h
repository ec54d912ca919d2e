#ifndef PELKO_STRINGS_FASTSTRINGMATCHER_H_
#define PELKO_STRINGS_FASTSTRINGMATCHER_H_

// Finds every occurrence of one fixed pattern in texts searched many times
// with it. A skip table built once from the pattern moves the window after a
// failed alignment by the entry of the byte just past it (at most 255).
//
//   FastStringMatcher matcher("aa");
//   std::string_view text = "aaaa";
//   matcher.FindAll(&text);  // the starts of "aa" at 0, 1 and 2

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class FastStringMatcher {
 public:
  // Copies `pattern`; an empty pattern is fatal.
  explicit FastStringMatcher(std::string_view pattern);

  // Builds the skip table from the pattern again.
  void RebuildSkipTable();

  // The start of each occurrence in `*text`, in order, overlapping ones
  // included; the pointers point into the caller's text. `*text` is left
  // starting one byte after the last occurrence (unchanged when none).
  std::vector<const char*> FindAll(std::string_view* text) const;

 private:
  // The offset of the first occurrence in `text` (at least as long as the
  // pattern), or npos.
  std::size_t FindFirst(std::string_view text) const;

  std::string pattern_;
  std::uint8_t skip_[256];
};

#endif  // PELKO_STRINGS_FASTSTRINGMATCHER_H_
