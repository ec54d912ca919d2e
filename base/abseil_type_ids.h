#ifndef PELKO_BASE_ABSEIL_TYPE_IDS_H_
#define PELKO_BASE_ABSEIL_TYPE_IDS_H_

// Included ahead of every unit of the component libraries (a compile
// option). The flag library tells value types apart by the address of a
// per-type tag; compiled hidden, a component would hold tags of its own, and
// the flag library's parser would not know its bool flags as bool ("--flag"
// without a value would fail). With default visibility the tags are shared.

#pragma GCC visibility push(default)
#include "absl/base/internal/fast_type_id.h"
#pragma GCC visibility pop

#endif  // PELKO_BASE_ABSEIL_TYPE_IDS_H_
