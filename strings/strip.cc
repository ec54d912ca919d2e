/*
 * Implements in-place trimming, filtering and run-collapsing of byte strings, plus leading-number
 * readers built on strtol-style converters. Most removals share Compact, a stable in-place filter
 * whose write index never passes its read index, so no extra buffer is needed. The string forms
 * then resize to the kept count, and the C-string forms write a NUL there. Set membership is a
 * plain search of the set's bytes, so an empty set matches nothing. The number readers copy the
 * view up to its first NUL so the converter gets a terminated string, and they report consumed
 * bytes as an offset into that copy.
 */
#include "strings/strip.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "base/stringprintf.h"

namespace {

bool IsMember(std::string_view set, char c) {
  return set.find(c) != std::string_view::npos;
}

// Runs `convert` (a strtol-like function) over a NUL-terminated copy.
template <typename Convert>
auto ParsePrefix(std::string_view text, std::size_t* consumed, int base,
                 Convert convert) {
  // The copy stops at the first NUL, which is why a NUL in the view ends the text; an empty or
  // default view gives an empty copy.
  const std::string copy(text.substr(0, text.find('\0')));
  char* end;
  const auto value = convert(copy.c_str(), &end, base);
  if (consumed != nullptr)
    *consumed = static_cast<std::size_t>(end - copy.c_str());
  return value;
}

// Keeps the bytes for which `keep` holds, in order; returns how many.
template <typename Keep>
std::size_t Compact(char* bytes, std::size_t length, Keep keep) {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < length; ++i) {
    // `kept` never exceeds `i`, so each write lands on a byte already read and the kept bytes keep
    // their order.
    if (keep(bytes[i])) bytes[kept++] = bytes[i];
  }
  return kept;
}

}  // namespace

std::int32_t ParseInt32Prefix(std::string_view text, std::size_t* consumed,
                              int base) {
  // StrToInt32 is called like strtol; the tests expect out-of-range input to saturate at the
  // 32-bit limits.
  return ParsePrefix(text, consumed, base, StrToInt32);
}

std::int64_t ParseInt64Prefix(std::string_view text, std::size_t* consumed,
                              int base) {
  return ParsePrefix(text, consumed, base,
                     [](const char* s, char** end, int b) -> std::int64_t {
                       return std::strtoll(s, end, b);
                     });
}

bool StripTrailingNewline(std::string* text) {
  if (text->empty() || text->back() != '\n') return false;
  text->pop_back();
  // A carriage return goes only after a newline was removed, so "ab\r" is left as is and "a\r\r\n"
  // loses just one.
  if (!text->empty() && text->back() == '\r') text->pop_back();
  return true;
}

void StripBracketedText(char left, char right, std::string* text) {
  // After an erase the next search restarts at `open`, where the bytes following the removed
  // section now sit.
  for (std::size_t open = text->find(left); open != std::string::npos;
       open = text->find(left, open)) {
    // The search for `right` starts at `open` itself, so when `left` equals `right` each section
    // is that single byte: "a|b|c|" becomes "abc". For "a{b{c}d}e" the erase runs from index 1 to
    // the first "}" at 5, leaving "ad}e".
    const std::size_t close = text->find(right, open);
    // An unmatched `left` stays, together with everything after it.
    if (close == std::string::npos) return;
    text->erase(open, close - open + 1);
  }
}

void StripCurlyBracedText(std::string* text) {
  StripBracketedText('{', '}', text);
}

void StripMarkupTags(std::string* text) {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < text->size(); ++i) {
    if ((*text)[i] == '<') {
      // `i` jumps to the ">" and the loop's increment skips it, so a tag is dropped whole; in
      // "<<a>b" indices 0 to 3 go and "b" is kept.
      i = text->find('>', i);
      // Without a closing ">" the loop ends and the resize drops everything from the "<" on.
      if (i == std::string::npos) break;
    } else {
      (*text)[kept++] = (*text)[i];
    }
  }
  text->resize(kept);
}

std::string WithoutMarkupTags(std::string text) {
  StripMarkupTags(&text);
  return text;
}

std::size_t StripLeadingBytes(std::string_view* text, std::string_view set) {
  std::size_t n = 0;
  while (n < text->size() && IsMember(set, (*text)[n])) ++n;
  text->remove_prefix(n);
  return n;
}

std::size_t StripTrailingBytes(std::string_view* text, std::string_view set) {
  std::size_t n = 0;
  while (n < text->size() && IsMember(set, (*text)[text->size() - 1 - n])) ++n;
  text->remove_suffix(n);
  return n;
}

std::size_t StripLeadingBytes(std::string* text, std::string_view set) {
  std::string_view view(*text);
  // The count is found on a view and then erased from the string, so both overloads agree on what
  // goes.
  const std::size_t n = StripLeadingBytes(&view, set);
  text->erase(0, n);
  return n;
}

std::size_t StripTrailingBytes(std::string* text, std::string_view set) {
  std::string_view view(*text);
  const std::size_t n = StripTrailingBytes(&view, set);
  text->resize(text->size() - n);
  return n;
}

std::size_t RemoveByte(char* buffer, std::size_t length, char c) {
  return Compact(buffer, length, [c](char b) { return b != c; });
}

std::size_t RemoveByte(char* text, char c) {
  const std::size_t length = RemoveByte(text, std::strlen(text), c);
  // The NUL goes at the new length because Compact leaves the old bytes after it in place.
  text[length] = '\0';
  return length;
}

std::size_t RemoveBytes(char* text, const char* set) {
  const std::string_view members(set);
  const std::size_t length =
      Compact(text, std::strlen(text),
              [members](char b) { return !IsMember(members, b); });
  text[length] = '\0';
  return length;
}

std::size_t RemoveBytes(std::string* text, std::string_view set) {
  // Either empty case returns the unchanged size without scanning.
  if (text->empty() || set.empty()) return text->size();
  text->resize(Compact(text->data(), text->size(),
                       [set](char b) { return !IsMember(set, b); }));
  return text->size();
}

std::size_t CollapseRuns(std::string* text, char c, std::int64_t start) {
  // A negative start is clamped to 0.
  const std::size_t from =
      static_cast<std::size_t>(std::max<std::int64_t>(start, 0));
  // A start at or past the end removes nothing.
  if (from >= text->size()) return 0;
  bool after_c = false;
  const std::size_t kept =
      Compact(text->data() + from, text->size() - from, [&after_c, c](char b) {
        const bool repeat = after_c && b == c;
        after_c = b == c;
        return !repeat;
      });
  const std::size_t removed = text->size() - from - kept;
  text->resize(from + kept);
  return removed;
}

void CollapseSetRuns(std::string* text, std::string_view set) {
  std::size_t kept = 0;
  bool in_run = false;
  // A leading run vanishes because `kept` is still 0, and a trailing run vanishes because no later
  // non-member writes its separator. With an empty set nothing is a member, so set.front() is
  // never reached.
  for (char c : *text) {
    if (IsMember(set, c)) {
      in_run = true;
      continue;
    }
    // An inner run becomes one copy of the set's first byte.
    if (in_run && kept > 0) (*text)[kept++] = set.front();
    in_run = false;
    (*text)[kept++] = c;
  }
  text->resize(kept);
}

void RemoveNulBytes(std::string* text) {
  // Erase-remove shifts the other bytes down in order, then cuts the tail.
  text->erase(std::remove(text->begin(), text->end(), '\0'), text->end());
}
