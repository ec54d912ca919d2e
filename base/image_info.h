#ifndef PELKO_BASE_IMAGE_INFO_H_
#define PELKO_BASE_IMAGE_INFO_H_

// The process's loaded images and the link that lets a stack trace be
// symbolised elsewhere: the trace's program counters and, for each image one
// of them falls into, its identifier and address range. Enumerating images
// is not implemented on this platform, so links carry an empty map.

#include <cstdint>
#include <string>
#include <vector>

#include "base/examine_stack.h"

namespace base {

struct ImageInfo {
  std::string path;
  std::string identifier;
  std::uint64_t start = 0;
  std::uint64_t size = 0;
  std::uint64_t extra = 0;  // shown after "@" when not 0
};

// The kept copy of one image; never freed.
struct ImageRecord {
  const char* path;
  const char* identifier;
  std::uint64_t start;
  std::uint64_t size;
  std::uint64_t extra;
};

// Logs that it is not implemented and returns false; `images` unchanged.
bool GetImageInfo(std::vector<ImageInfo>* images);

// "https://<service>/r/?trace=<pc>,<pc - 1>...&map=<image>:<start>-<end>..."
// in lower-case hexadecimal; every entry but the first (and zeros) is
// moved back by one, into the calling instruction. Null `stack` and
// negative `depth` are fatal.
std::string SymbolizationLink(const void* const* stack, int depth);

// The same link in pieces, ending with " \n"; the stack-dump hook form.
void WriteSymbolizationLink(const void* const* stack, int depth,
                            DumpWriter writer, void* arg);

// The images captured by the module initialiser, ending with null; null
// before it ran.
const ImageRecord* const* LoadedImageTable();

namespace image_info_internal {

// The initialiser's work, for tests: installs the link as the stack-dump
// hook outside tests (TEST_TMPDIR unset) in builds with a build time.
void CaptureImages();
// Replaces the table (tests).
void SetLoadedImageTableForTesting(const ImageRecord* const* table);

}  // namespace image_info_internal
}  // namespace base

#endif  // PELKO_BASE_IMAGE_INFO_H_
