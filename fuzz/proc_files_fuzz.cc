// The kernel's per-process texts as the Toolhelp snapshots parse them: the
// first byte picks the text (maps, stat or statm), the rest is the text.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/win32/proc_files.h"

namespace {

using pelko::win32::ImageMapping;

void CheckImageMappings(std::string_view maps) {
  const std::vector<ImageMapping> images =
      pelko::win32::ParseImageMappings(maps);
  for (std::size_t i = 0; i < images.size(); ++i) {
    const ImageMapping& image = images[i];
    if (image.end < image.base) std::abort();
    if (image.path.empty() || image.path.front() != '/') std::abort();
    if (image.path.find('\n') != std::string::npos) std::abort();
    if (i > 0 && images[i - 1].base > image.base) std::abort();
  }
}

void CheckProcessStat(std::string_view stat) {
  const std::optional<pelko::win32::ProcessStat> parsed =
      pelko::win32::ParseProcessStat(stat);
  // The command lies within the text.
  if (parsed && stat.find(parsed->command) == std::string_view::npos) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data + 1),
                              size - 1);
  switch (data[0] % 3) {
    case 0:
      CheckImageMappings(text);
      break;
    case 1:
      CheckProcessStat(text);
      break;
    default:
      pelko::win32::ParseStatmSize(text);
      break;
  }
  return 0;
}
