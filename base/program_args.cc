/*
 * Keeps the program's arguments from the first usable RecordArgv call in globals that are never
 * freed: a copy of argv[0], the list, the space-joined text and its byte sum. The getters only
 * read these globals. Callers therefore see the defaults until recording and the same values
 * afterwards.
 */
#include "base/program_args.h"

#include <cstring>

#include "absl/flags/internal/program_name.h"

namespace base {
namespace {

// Written once, by the first recording, before other threads read them.
bool recorded = false;
const char* invocation_name = "UNKNOWN";
const char* joined_text = "";
std::uint32_t checksum = 0;

std::vector<std::string>& ArgvList() {
  // Allocated once and never deleted, so the list stays usable even during static destruction.
  static auto* const list = new std::vector<std::string>;
  return *list;
}

// A copy that lives as long as the process.
const char* KeptCopy(const std::string& text) {
  char* copy = new char[text.size() + 1];
  std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

}  // namespace

void RecordArgv(int argc, char** argv) {
  // argc below 1 returns before `recorded` is set, so a later call with arguments still records.
  if (recorded || argc < 1) return;
  recorded = true;
  absl::flags_internal::SetProgramInvocationName(argv[0]);
  invocation_name = KeptCopy(argv[0]);
  std::vector<std::string>& list = ArgvList();
  list.clear();
  std::string joined;
  for (int i = 0; i < argc; ++i) {
    if (i > 0) joined.push_back(' ');
    joined += argv[i];
    list.emplace_back(argv[i]);
  }
  joined_text = KeptCopy(joined);
  // Bytes are summed as unsigned, so 0xFF adds 255; the 32-bit sum wraps on overflow.
  for (const char c : joined) checksum += static_cast<unsigned char>(c);
}

bool ArgvRecorded() { return recorded; }

const std::vector<std::string>& GetArgvList() { return ArgvList(); }

std::string GetArgvText() { return joined_text; }

const char* GetArgvZero() { return invocation_name; }

const char* GetInvocationName() { return invocation_name; }

const char* GetInvocationShortName() { return ShortNameOf(invocation_name); }

const char* ShortNameOf(const char* name) {
  // A '/' anywhere wins over any '\\', so "a/b\\c" gives "b\\c". `name` must not be null.
  const char* separator = std::strrchr(name, '/');
  if (separator == nullptr) separator = std::strrchr(name, '\\');
  return separator == nullptr ? name : separator + 1;
}

std::uint32_t GetArgvChecksum() { return checksum; }

}  // namespace base
