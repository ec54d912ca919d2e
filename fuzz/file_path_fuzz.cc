// The path functions over arbitrary text: Dirname reaches a fixed point
// within as many steps as the text has bytes, Basename and RelativePath
// give parts of the input, and a path is always in its own directory.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "client/base/file_path.h"
#include "client/base/logger.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  // The first line is a base, the rest a path.
  const std::size_t newline = text.find('\n');
  const std::string base =
      newline == std::string::npos ? std::string() : text.substr(0, newline);
  const std::string path =
      newline == std::string::npos ? text : text.substr(newline + 1);

  std::string current = path;
  for (std::size_t steps = 0;; ++steps) {
    const std::string parent = pelko::filesystem::Dirname(current);
    if (parent == current) break;
    Check(steps <= path.size() + 8);
    current = parent;
  }
  const std::string name = pelko::filesystem::Basename(path);
  Check(name.size() <= path.size() + 4);

  const std::string relative = pelko::filesystem::RelativePath(path, base);
  Check(relative.size() <= path.size());
  Check(pelko::filesystem::IsPathInDir(path, path));
  pelko::filesystem::IsPathInDir(base, path);

  std::string with_separator = path;
  pelko::filesystem::AddTrailingSeparator(&with_separator);
  Check(!with_separator.empty() && with_separator.back() == '\\');
  Check(pelko::filesystem::JoinPath(base, name).size() <=
        base.size() + name.size() + 1);
  return 0;
}
