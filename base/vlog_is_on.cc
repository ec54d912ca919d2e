/*
 * Decides whether a verbose-log statement is on. Each site caches its level beside the low 16 bits
 * of a global generation; every change to v or to the module list bumps the generation, so the
 * next VlogIsOn at any site sees a mismatch and RecomputeSiteLevel walks the lock-free module list
 * for the first matching pattern. SetVLOGLevel, also fed by the vmodule parser, adds or updates
 * entries under a mutex, and the flags' update hooks keep cached_v and cached_burst in step.
 */
#include "base/vlog_is_on.h"

#include <algorithm>
#include <vector>

#include "absl/flags/flag.h"
#include "absl/strings/match.h"
#include "absl/strings/numbers.h"
#include "absl/strings/str_split.h"
#include "absl/synchronization/mutex.h"
#include "absl/time/clock.h"
#include "absl/time/time.h"

namespace base {
namespace {

// Keeps clamped levels above kVlogMarkerLevel, so a clamped level is never mistaken for the
// marker.
constexpr std::int32_t kMaxCachedLevel = 32767;

using vlog_internal::cached_burst;
using vlog_internal::generation;

std::atomic<std::int32_t> cached_v{0};

struct ModuleEntry {
  // A pattern holding '/' or '\\' is matched against the whole path without extension, any other
  // against the base name only.
  ModuleEntry(absl::string_view pattern, std::int32_t level, ModuleEntry* next)
      : pattern(pattern),
        matches_full_path(pattern.find_first_of("/\\") !=
                          absl::string_view::npos),
        level(level),
        next(next) {}

  const std::string pattern;
  const bool matches_full_path;
  // Atomic so SetVLOGLevel can change it in place while lookups read it without the lock.
  std::atomic<std::int32_t> level;
  ModuleEntry* const next;
};

// Newest first; entries are only added at the head and never freed, so
// lookups walk it without the lock.
ABSL_CONST_INIT absl::Mutex module_list_lock(absl::kConstInit);
std::atomic<ModuleEntry*> module_list{nullptr};

// Skips every value whose low 16 bits are 0: from 0xffff the first add gives 0x10000, so it loops
// once more to 0x10001. Sites start at word 0, so a zero low half would make an unused site look
// current.
void BumpGeneration() {
  while ((generation.fetch_add(1, std::memory_order_acq_rel) + 1) % 0x10000 ==
         0) {
  }
}

std::int32_t ClampToCache(std::int32_t level) {
  return std::clamp(level, -kMaxCachedLevel, kMaxCachedLevel);
}

std::int32_t RecomputeSiteLevel(VlogSite* site, absl::string_view file) {
  // The base name starts after the last '/', or after the last '\\' only when there is no '/'.
  // Example: "a\\b\\foo-inl.h" cut at its first dot and then "-inl" gives base "foo" and path
  // "a\\b\\foo"; "x/foo.pb.cc" gives "foo" and "x/foo".
  std::size_t base_start = file.rfind('/');
  if (base_start == absl::string_view::npos) base_start = file.rfind('\\');
  base_start = base_start == absl::string_view::npos ? 0 : base_start + 1;
  absl::string_view base = file.substr(base_start);
  absl::string_view path = file;
  const std::size_t dot = base.find('.');
  if (dot != absl::string_view::npos) {
    path.remove_suffix(base.size() - dot);
    base = base.substr(0, dot);
  }
  if (absl::EndsWith(base, "-inl")) {
    base.remove_suffix(4);
    path.remove_suffix(4);
  }

  std::int32_t word = site->load(std::memory_order_relaxed);
  // A site that holds the marker keeps it as its default; any other starts from the clamped v.
  std::int32_t level =
      (word >> 16) == kVlogMarkerLevel
          ? kVlogMarkerLevel
          : ClampToCache(cached_v.load(std::memory_order_relaxed));
  const std::uint32_t current = generation.load(std::memory_order_acquire);
  // Newest entry first; only the first match counts, and a match whose level is the marker keeps
  // the default but still ends the walk.
  for (const ModuleEntry* entry = module_list.load(std::memory_order_acquire);
       entry != nullptr; entry = entry->next) {
    if (!VmoduleGlobMatch(entry->pattern,
                          entry->matches_full_path ? path : base)) {
      continue;
    }
    const std::int32_t module_level =
        entry->level.load(std::memory_order_relaxed);
    if (module_level != kVlogMarkerLevel) level = ClampToCache(module_level);
    break;
  }
  // Level in the high half, the generation's low bits in the low half, so VlogIsOn can compare the
  // word directly.
  const std::uint32_t new_word =
      (static_cast<std::uint32_t>(level) << 16) | (current & 0xffff);
  // A lost race only means a later recomputation.
  site->compare_exchange_strong(word, static_cast<std::int32_t>(new_word),
                                std::memory_order_relaxed);
  return level;
}

void ParseVmodule(const std::string& value) {
  for (const absl::string_view piece : absl::StrSplit(value, ',')) {
    // The last '=' splits pattern and level; pieces without '=' or with a non-integer level, such
    // as "bad" or "also=bad", are skipped.
    const std::size_t equals = piece.rfind('=');
    if (equals == absl::string_view::npos) continue;
    std::int32_t level = 0;
    if (!absl::SimpleAtoi(piece.substr(equals + 1), &level)) continue;
    SetVLOGLevel(piece.substr(0, equals), level);
  }
}

}  // namespace

bool VlogIsOn(VlogSite* site, std::int32_t level, absl::string_view file) {
  const std::int32_t word = site->load(std::memory_order_relaxed);
  const std::uint32_t current = generation.load(std::memory_order_acquire);
  const std::int32_t site_level =
      static_cast<std::uint16_t>(word) == static_cast<std::uint16_t>(current)
          ? word >> 16
          : RecomputeSiteLevel(site, file);
  if (site_level < level) return false;
  const std::int64_t burst = cached_burst.load(std::memory_order_relaxed);
  // A nonzero burst turns logging on only in milliseconds whose count has every burst bit set:
  // with 0xf, one millisecond in 16.
  return burst == 0 || (absl::ToUnixMillis(absl::Now()) & burst) == burst;
}

std::int32_t SetVLOGLevel(absl::string_view pattern, std::int32_t level) {
  absl::MutexLock lock(&module_list_lock);
  // With no matching entry the answer is the current v.
  std::int32_t result = cached_v.load(std::memory_order_relaxed);
  bool found = false;
  ModuleEntry* head = module_list.load(std::memory_order_relaxed);
  for (ModuleEntry* entry = head; entry != nullptr; entry = entry->next) {
    // Exact matches are updated wherever they sit in the list; the first exact or glob match sets
    // the returned level. A new pattern glob-matched by an older one, as "starfoo" after "star*",
    // adds no entry and returns that one's level.
    if (entry->pattern == pattern) {
      const std::int32_t old = entry->level.exchange(level);
      if (!found) {
        result = old;
        found = true;
      }
    } else if (!found && VmoduleGlobMatch(entry->pattern, pattern)) {
      result = entry->level.load(std::memory_order_relaxed);
      found = true;
    }
  }
  if (!found) {
    // The release store publishes the fully built entry to readers walking with acquire loads.
    module_list.store(new ModuleEntry(pattern, level, head),
                      std::memory_order_release);
  }
  // Bumps on every call, so cached sites recompute even when only an existing entry's level
  // changed.
  BumpGeneration();
  return result;
}

bool VmoduleGlobMatch(absl::string_view pattern, absl::string_view text) {
  // Backtracks only to the latest star: linear in the text per star.
  std::size_t p = 0;
  std::size_t t = 0;
  std::size_t star = absl::string_view::npos;
  std::size_t star_text = 0;
  // Example "a*b*c" against "acb": 'a' matches, the star is recorded at text 1, 'b' fails on 'c',
  // so the star takes 'c' and 'b' matches; the text ends with 'c' left in the pattern, so false.
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      star_text = t;
    } else if (p < pattern.size() &&
               (pattern[p] == '?' || pattern[p] == text[t])) {
      ++p;
      ++t;
    } else if (star != absl::string_view::npos) {
      p = star + 1;
      t = ++star_text;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // Trailing stars match the empty rest, so "*" matches "".
  return p == pattern.size();
}

namespace vlog_internal {

// Starts at 1 and skips low bits 0, so a site never used (word 0) is never
// current.
std::atomic<std::uint32_t> generation{1};
std::atomic<std::int64_t> cached_burst{0};

std::uint32_t Generation() {
  return generation.load(std::memory_order_acquire);
}

void SetGenerationForTesting(std::uint32_t value) {
  generation.store(value, std::memory_order_release);
}

}  // namespace vlog_internal
}  // namespace base

#line 1 "base/vlog_is_on"
// The #line above makes these flags report "base/vlog_is_on" as their file; changing v bumps the
// generation so every site recomputes.
ABSL_FLAG(std::int32_t, v, 0,
          "Show all VLOG(m) messages for m <= this. Overridable by --vmodule.")
    .OnUpdate([] {
      base::cached_v.store(absl::GetFlag(FLAGS_v), std::memory_order_relaxed);
      base::BumpGeneration();
    });
ABSL_FLAG(std::string, vmodule, "",
          "per-module verbose level. Argument is a comma-separated list of "
          "<module name>=<log level>. <module name> is a glob pattern, "
          "matched against the filename base (that is, name ignoring "
          ".cc/.h./-inl.h). A pattern without slashes matches just the file "
          "name portion, otherwise the whole file path below vantor3 (still "
          "without .cc/.h./-inl.h) is matched. ? and * in the glob pattern "
          "match any single or sequence of characters respectively including "
          "slashes. <log level> overrides any value given by --v.")
    .OnUpdate([] { base::ParseVmodule(absl::GetFlag(FLAGS_vmodule)); });
// No bump here: the burst is read on each call, and SiteIsOn falls through to VlogIsOn whenever it
// is nonzero.
ABSL_FLAG(std::int64_t, vlog_burst, 0,
          "Vlogging is only on when (ToUnixMillis(absl::Now()) & this_flag) "
          "== this_flag. This property can be used to collect all vlog "
          "messages in a burst and then skip all vlog messages in a burst.  "
          "Consequently, we get an alternation of bursts where one burst "
          "collects all vlogs and the other drops all vlogs. Some common "
          "values you might want to set this to:\n"
          "  0x0    [default] always collect\n"
          "  0x1    Burst for 1ms; drop for 1ms (and so on)\n"
          "  0xf    Burst for 1ms (when t & 0xf == 0xf); drop for 15ms\n"
          "  0xd    Burst for 2ms; drop for 14ms.\n")
    .OnUpdate([] {
      base::cached_burst.store(absl::GetFlag(FLAGS_vlog_burst),
                               std::memory_order_relaxed);
    });
