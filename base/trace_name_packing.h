#ifndef PELKO_BASE_TRACE_NAME_PACKING_H_
#define PELKO_BASE_TRACE_NAME_PACKING_H_

// 16-bit forms of names and numbers for kernel-trace annotations, which
// have room for 16-bit values only.

#include <cstdint>
#include <string_view>

#include "absl/flags/declare.h"

ABSL_DECLARE_FLAG(bool, rpc_add_ktrace_annotations);
ABSL_DECLARE_FLAG(bool, rpc_add_ktrace_clear_once);
ABSL_DECLARE_FLAG(bool, rpc_add_ktrace_set_once);

namespace base {

// A 16-bit hash of `name` (each byte XORed into the hash rotated left by
// 5). The first time a hash occurs, "PackNameTo16 <hash>;<name>" goes to
// standard error and to the log, so trace readers can map hashes back to
// names. The once-flags, at the next call after they are set, forget
// (clear) or mark (set) every hash as announced.
std::uint16_t PackNameTo16(std::string_view name);

// Numbers below 24576 unchanged; larger ones as their highest bit index,
// the three bits below it and their low byte (bits between are lost).
std::uint16_t PackTo16(std::uint32_t number);
// The inverse of PackTo16, with the lost bits 0.
std::uint32_t UnpackFrom16(std::uint16_t packed);
// The low 16 bits.
std::uint16_t TruncateTo16(std::uint32_t number);

}  // namespace base

#endif  // PELKO_BASE_TRACE_NAME_PACKING_H_
