/*
 * Turns mountinfo text into Mount records and tells pseudo file system types apart from real ones.
 * ParseMountInfo cuts the text at newlines and hands each line to ParseLine. ParseLine splits the
 * line on spaces with SplitFields, finds the "-" field that ends the optional fields, reads the
 * device numbers and decodes the path fields with Unescape. IsPseudoFileSystem is a linear search
 * of a fixed list of type names.
 */
#include "platform/win32/mount_table.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace pelko::win32 {
namespace {

constexpr std::string_view kPseudoFileSystems[] = {
    "autofs",     "binfmt_misc", "bpf",       "cgroup",    "cgroup2",
    "configfs",   "cpuset",      "debugfs",   "devpts",    "devtmpfs",
    "efivarfs",   "fuse.lxcfs",  "fusectl",   "hugetlbfs", "mqueue",
    "nfsd",       "nsfs",        "proc",      "pstore",    "ramfs",
    "rpc_pipefs", "securityfs",  "selinuxfs", "sysfs",     "tmpfs",
    "tracefs",
};

// `text` with its "\ooo" octal escapes decoded.
std::string Unescape(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // An escape needs a backslash followed by three octal digits, so i + 3 must still be inside
    // the text. A backslash without them is copied through unchanged.
    const bool escape =
        text[i] == '\\' && i + 3 < text.size() &&
        std::all_of(text.begin() + i + 1, text.begin() + i + 4,
                    [](char c) { return c >= '0' && c <= '7'; });
    if (escape) {
      // The three digits are read as one octal number: "\040" gives 4 * 8 = 32, a space, and
      // "\134" gives 64 + 24 + 4 = 92, a backslash.
      out += static_cast<char>((text[i + 1] - '0') * 64 +
                               (text[i + 2] - '0') * 8 + (text[i + 3] - '0'));
      i += 3;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::vector<std::string_view> SplitFields(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  while (start < line.size()) {
    // find returns npos on the last field, and min clamps that to the line's end. A run of spaces
    // yields empty slices, which are dropped.
    const std::size_t end = std::min(line.find(' ', start), line.size());
    if (end > start) fields.push_back(line.substr(start, end - start));
    start = end + 1;
  }
  return fields;
}

// Fields of a line: id, parent id, major:minor, root, mount point, options,
// optional fields up to "-", then type, source, super options.
bool ParseLine(std::string_view line, Mount& mount) {
  const std::vector<std::string_view> fields = SplitFields(line);
  const auto separator = std::find(fields.begin(), fields.end(), "-");
  // At least six fields must precede "-": id, parent, device, root, mount point and options. The
  // separator, type and source must follow, while super options may be missing. Without a "-",
  // find returns end, so the distance is 0 and the line is rejected.
  if (separator - fields.begin() < 6 || fields.end() - separator < 3) {
    return false;
  }
  const std::string device(fields[2]);
  char end;
  // The extra %c catches anything after "major:minor". "8:1x" makes sscanf return 3 and "x:y"
  // makes it return 0, so both are rejected.
  if (std::sscanf(device.c_str(), "%u:%u%c", &mount.major, &mount.minor,
                  &end) != 2) {
    return false;
  }
  mount.root = Unescape(fields[3]);
  mount.mount_point = Unescape(fields[4]);
  mount.fs_type = Unescape(separator[1]);
  mount.source = Unescape(separator[2]);
  return true;
}

}  // namespace

std::vector<Mount> ParseMountInfo(std::string_view text) {
  std::vector<Mount> mounts;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    Mount mount;
    // A fresh Mount is used for each line, so the fields of a rejected line never reach the
    // result.
    if (ParseLine(text.substr(0, end), mount)) mounts.push_back(mount);
    // min lets a last line that has no newline consume the rest of the text and end the loop.
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  return mounts;
}

bool IsPseudoFileSystem(std::string_view fs_type) {
  return std::find(std::begin(kPseudoFileSystems), std::end(kPseudoFileSystems),
                   fs_type) != std::end(kPseudoFileSystems);
}

}  // namespace pelko::win32
