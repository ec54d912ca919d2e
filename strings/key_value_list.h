#ifndef PELKO_STRINGS_KEY_VALUE_LIST_H_
#define PELKO_STRINGS_KEY_VALUE_LIST_H_

// Reading "key:value,key:value" lists.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Appends the pairs of `text` to `*pairs`, in order: pieces are cut at ","
// (empty pieces skipped), each piece at ":" into exactly a key and a value,
// either of which may be empty. False at the first piece with no ":" or more
// than one; the pairs before it stay appended.
bool SplitKeyValuePairList(
    std::string_view text,
    std::vector<std::pair<std::string, std::string>>* pairs);

#endif  // PELKO_STRINGS_KEY_VALUE_LIST_H_
