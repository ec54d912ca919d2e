#ifndef PELKO_BASE_VLOG_IS_ON_H_
#define PELKO_BASE_VLOG_IS_ON_H_

// Whether a verbose-log statement of level m is on in its source file: the
// global level `v`, per-file overrides from `vmodule` (glob patterns over
// the file name without extension) and the time slices of `vlog_burst`.
//
//   if (BASE_VLOG_IS_ON("base/x", 2)) { ... }
//
// Each statement site keeps one cache word, so a site whose settings have
// not changed costs a load and a comparison. Levels are kept in 16 bits:
// they are clamped to -32767..32767.

#include <atomic>
#include <cstdint>
#include <string>

#include "absl/flags/declare.h"
#include "absl/strings/string_view.h"

ABSL_DECLARE_FLAG(std::int32_t, v);
ABSL_DECLARE_FLAG(std::string, vmodule);
ABSL_DECLARE_FLAG(std::int64_t, vlog_burst);

namespace base {

// One statement site's cache: the level in the high 16 bits, the settings
// generation it was computed at in the low 16 bits; 0 before first use.
using VlogSite = std::atomic<std::int32_t>;

// A site level that takes neither `v` as default nor overrides a module.
constexpr std::int32_t kVlogMarkerLevel = -32768;

bool VlogIsOn(VlogSite* site, std::int32_t level, absl::string_view file);

// Sets the level of the files that `pattern` names and returns the level
// they had (`v` when none). A pattern that an existing one already matches
// changes nothing and answers that one's level.
std::int32_t SetVLOGLevel(absl::string_view pattern, std::int32_t level);

// The vmodule glob: "?" one character, "*" any run, both across slashes.
bool VmoduleGlobMatch(absl::string_view pattern, absl::string_view text);

namespace vlog_internal {

// The settings generation (only its low 16 bits are compared with site
// words; they are never 0) and the cached vlog_burst.
extern std::atomic<std::uint32_t> generation;
extern std::atomic<std::int64_t> cached_burst;

std::uint32_t Generation();
void SetGenerationForTesting(std::uint32_t generation);

// A current site decides inline; others recompute in VlogIsOn.
inline bool SiteIsOn(VlogSite* site, std::int32_t level,
                     absl::string_view file) {
  const std::int32_t word = site->load(std::memory_order_relaxed);
  if (static_cast<std::uint16_t>(word) ==
      static_cast<std::uint16_t>(generation.load(std::memory_order_relaxed))) {
    if ((word >> 16) < level) return false;
    if (cached_burst.load(std::memory_order_relaxed) == 0) return true;
  }
  return VlogIsOn(site, level, file);
}

}  // namespace vlog_internal
}  // namespace base

// Whether level `level` is on at this statement of `file`.
#define BASE_VLOG_IS_ON(file, level)                                         \
  ([](std::int32_t base_vlog_level, const char* base_vlog_file) {            \
    static ::base::VlogSite base_vlog_site{0};                               \
    return ::base::vlog_internal::SiteIsOn(&base_vlog_site, base_vlog_level, \
                                           base_vlog_file);                  \
  }((level), (file)))

#endif  // PELKO_BASE_VLOG_IS_ON_H_
