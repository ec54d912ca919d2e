/*
 * Reads files and symbolic links under /proc and parses the maps, stat and statm texts into plain
 * records. The parsers work on string_views of the caller's text and copy out only the strings
 * they return. Every field goes through NextField, which splits on blanks, and ParseWhole, which
 * accepts only a complete number that fits its type. ParseImageMappings merges the maps lines of
 * each file into one span and keeps a file only if at least one of its mappings is executable.
 */
#include "platform/win32/proc_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <map>

namespace pelko::win32 {
namespace {

constexpr std::string_view kDeletedMark = " (deleted)";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Takes the next field of `text`, up to a blank or its end, skipping the
// blanks before it.
std::string_view NextField(std::string_view* text) {
  // The view is advanced past the field but not past the blanks that follow it. An empty result
  // means only blanks were left.
  std::size_t start = 0;
  while (start < text->size() && IsBlank((*text)[start])) ++start;
  std::size_t end = start;
  while (end < text->size() && !IsBlank((*text)[end])) ++end;
  const std::string_view field = text->substr(start, end - start);
  text->remove_prefix(end);
  return field;
}

// The whole of `text` as a number of `base`; false on anything else,
// overflow included.
template <typename Integer>
bool ParseWhole(std::string_view text, int base, Integer* value) {
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  const std::from_chars_result result =
      std::from_chars(text.data(), end, *value, base);
  // Requiring ptr == end rejects trailing text such as "12x". In base 16, "0x1000" stops after the
  // leading "0", so it fails too. An unsigned target rejects a leading '-'.
  return result.ec == std::errc() && result.ptr == end;
}

struct MapsLine {
  std::uintptr_t start = 0;
  std::uintptr_t end = 0;
  bool executable = false;
  std::string_view path;
};

// "start-end perms offset dev inode path"; the path, which may hold
// blanks, is the rest of the line after the blanks that follow the inode.
std::optional<MapsLine> ParseMapsLine(std::string_view line) {
  MapsLine parsed;
  const std::string_view range = NextField(&line);
  const std::size_t dash = range.find('-');
  if (dash == std::string_view::npos ||
      !ParseWhole(range.substr(0, dash), 16, &parsed.start) ||
      !ParseWhole(range.substr(dash + 1), 16, &parsed.end) ||
      parsed.end < parsed.start) {
    return std::nullopt;
  }
  const std::string_view permissions = NextField(&line);
  // Permissions are exactly four characters, such as "r-xp", and the third is the execute flag.
  if (permissions.size() != 4) return std::nullopt;
  parsed.executable = permissions[2] == 'x';
  // Offset, device and inode must all be present. A line that ends before the inode is refused.
  for (int skipped = 0; skipped < 3; ++skipped) {  // offset, device, inode
    if (NextField(&line).empty()) return std::nullopt;
  }
  while (!line.empty() && IsBlank(line.front())) line.remove_prefix(1);
  parsed.path = WithoutDeletedMark(line);
  return parsed;
}

}  // namespace

std::string_view WithoutDeletedMark(std::string_view path) {
  // The comparison is strictly greater, so a path that is nothing but the mark is returned
  // unchanged.
  if (path.size() > kDeletedMark.size() &&
      path.substr(path.size() - kDeletedMark.size()) == kDeletedMark) {
    path.remove_suffix(kDeletedMark.size());
  }
  return path;
}

std::vector<ImageMapping> ParseImageMappings(std::string_view maps) {
  struct Span {
    ImageMapping mapping;
    bool executable = false;
  };
  // The keys are views into `maps`, which stay valid for this call. A path is copied only once,
  // when its first mapping is stored.
  std::map<std::string_view, Span> files;
  while (!maps.empty()) {
    const std::size_t line_end = maps.find('\n');
    const std::string_view line = maps.substr(0, line_end);
    maps.remove_prefix(line_end == std::string_view::npos ? maps.size()
                                                          : line_end + 1);
    const std::optional<MapsLine> parsed = ParseMapsLine(line);
    // Skips mappings that do not name a file, such as anonymous ones and "[vdso]".
    if (!parsed || parsed->path.empty() || parsed->path.front() != '/') {
      continue;
    }
    auto [it, added] = files.try_emplace(parsed->path);
    Span& span = it->second;
    if (added) {
      span.mapping = {parsed->start, parsed->end, std::string(parsed->path)};
    } else {
      // Spans are widened to the lowest start and highest end, so any gaps are included. In the
      // test, libc's ranges 1000-3000, 0000-1000 and 3000-4000 (offsets from 0x7f0000000000) merge
      // into 0000-4000.
      span.mapping.base = std::min(span.mapping.base, parsed->start);
      span.mapping.end = std::max(span.mapping.end, parsed->end);
    }
    // A single executable mapping marks the whole file. Files never mapped executable, such as
    // data files, are dropped below.
    span.executable = span.executable || parsed->executable;
  }
  std::vector<ImageMapping> images;
  for (auto& [path, span] : files) {
    if (span.executable) images.push_back(std::move(span.mapping));
  }
  // The map orders files by path, so the images are sorted again by base address.
  std::sort(images.begin(), images.end(),
            [](const ImageMapping& a, const ImageMapping& b) {
              return a.base < b.base;
            });
  return images;
}

std::optional<ProcessStat> ParseProcessStat(std::string_view stat) {
  // The command may itself hold parentheses and blanks: it ends at the
  // last closing one.
  const std::size_t open = stat.find(" (");
  // Searching from the end lets the command hold ") ": in "1234 (a) b) (c) S ...", the command is
  // "a) b) (c".
  const std::size_t close = stat.rfind(") ");
  if (open == std::string_view::npos || close == std::string_view::npos ||
      close < open) {
    return std::nullopt;
  }
  ProcessStat parsed;
  if (!ParseWhole(stat.substr(0, open), 10, &parsed.process_id)) {
    return std::nullopt;
  }
  parsed.command = std::string(stat.substr(open + 2, close - open - 2));
  // Fields from the state on: 0 state, 1 parent, ... 16 nice, 17 threads.
  std::string_view rest = stat.substr(close + 2);
  // All 18 fields through the thread count are required, and a shorter line gives nothing.
  std::string_view fields[18];
  for (std::string_view& field : fields) {
    field = NextField(&rest);
    if (field.empty()) return std::nullopt;
  }
  // The two DWORD fields reject a negative value such as a parent of "-1", while nice, an int,
  // accepts "-5".
  if (!ParseWhole(fields[1], 10, &parsed.parent_process_id) ||
      !ParseWhole(fields[16], 10, &parsed.nice) ||
      !ParseWhole(fields[17], 10, &parsed.thread_count)) {
    return std::nullopt;
  }
  return parsed;
}

std::optional<std::uint64_t> ParseStatmSize(std::string_view statm) {
  std::uint64_t pages = 0;
  if (!ParseWhole(NextField(&statm), 10, &pages)) return std::nullopt;
  return pages;
}

std::optional<std::string> ReadProcFile(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string contents;
  char buffer[4096];
  ssize_t read_bytes;
  // Reads until read returns 0 at end of file and retries a read that a signal interrupted.
  while ((read_bytes = read(fd, buffer, sizeof(buffer))) != 0) {
    if (read_bytes < 0) {
      if (errno == EINTR) continue;
      // errno is saved across close, so the caller sees the error from read rather than any error
      // from close.
      const int error = errno;
      close(fd);
      errno = error;
      return std::nullopt;
    }
    contents.append(buffer, static_cast<std::size_t>(read_bytes));
  }
  close(fd);
  return contents;
}

std::optional<std::string> ReadProcLink(const std::string& path) {
  // readlink neither ends the text with a NUL nor reports truncation. A result that fills the
  // buffer may be cut short, so the buffer is doubled (256, 512, ...) until the target fits.
  std::string target(256, '\0');
  for (;;) {
    const ssize_t length = readlink(path.c_str(), target.data(), target.size());
    if (length < 0) return std::nullopt;
    if (static_cast<std::size_t>(length) < target.size()) {
      target.resize(static_cast<std::size_t>(length));
      return target;
    }
    target.resize(target.size() * 2);
  }
}

std::vector<DWORD> ListProcessIds() {
  std::vector<DWORD> ids;
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return ids;
  while (const dirent* entry = readdir(proc)) {
    DWORD id = 0;
    // Names that are not whole decimal numbers, such as ".", "..", "self" and "sys", are skipped,
    // and so is 0.
    if (ParseWhole(std::string_view(entry->d_name), 10, &id) && id != 0) {
      ids.push_back(id);
    }
  }
  closedir(proc);
  // readdir returns entries in no fixed order, so the ids are sorted to keep the promised
  // increasing order.
  std::sort(ids.begin(), ids.end());
  return ids;
}

}  // namespace pelko::win32
