/*
 * Formats stack traces one line at a time through a caller-supplied writer, with optional symbol
 * names and, for the context-based dump, frame sizes. DumpStackTrace and CaptureStackTrace collect
 * return addresses through CollectFrames, which anchors on the caller's return address so that
 * `skip` counts the same however many innermost frames the unwinder reports. After printing,
 * DumpStackTrace and DumpStackTraceWithSizes pass the raw frames to an optional hook set by
 * SetStackDumpHook. Whether symbols are looked up follows the symbolize_stacktrace flag, mirrored
 * into an atomic for DumpStackTrace. Small Windows helpers find temporary directories and write
 * whole buffers to files.
 */
#include "base/examine_stack.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ostream>

#include "absl/base/attributes.h"
#include "absl/debugging/stacktrace.h"
#include "absl/debugging/symbolize.h"
#include "absl/flags/flag.h"
#include "base/logging_flags.h"
#include "platform/win32/file_io.h"
#include "platform/win32/handleapi.h"

namespace base {
namespace {

// Frame caps are 32 for DumpStackTrace and CaptureStackTrace and 63 for the sized dump; addresses
// are right-aligned in 18 columns.
constexpr int kMaxDumpDepth = 32;
constexpr int kMaxDumpDepthWithSizes = 63;
constexpr int kAddressWidth = 18;
constexpr char kFrameLead[] = "    ";
constexpr char kPcLead[] = "PC: ";

// Null means no hook; stores use release and loads use acquire.
std::atomic<StackDumpHook> stack_dump_hook{nullptr};
// Mirrors symbolize_stacktrace through the flag's OnUpdate and starts true, like the flag's
// default.
std::atomic<bool> symbolize_copy{true};

// The symbol of the call instruction before return address `pc`, else of
// `pc` itself when `retry_at_pc`; "(unknown)" when neither has one.
void Symbolize(void* pc, bool retry_at_pc, char* symbol, int size) {
  // A return address points after the call, so the byte before it lies within the calling
  // instruction's function.
  if (absl::Symbolize(static_cast<char*>(pc) - 1, symbol, size)) return;
  if (retry_at_pc && absl::Symbolize(pc, symbol, size)) return;
  std::snprintf(symbol, static_cast<std::size_t>(size), "%s", "(unknown)");
}

// One "@ <address>" line with the given lead, symbolised or not.
void DumpFrame(const char* lead, void* pc, bool symbolize, DumpWriter writer,
               void* arg) {
  if (symbolize) {
    char symbol[1024];
    Symbolize(pc, /*retry_at_pc=*/true, symbol, sizeof(symbol));
    char line[1024];
    std::snprintf(line, sizeof(line), "%s@ %*p  %s\n", lead, kAddressWidth, pc,
                  symbol);
    writer(line, arg);
  } else {
    char line[100];
    std::snprintf(line, sizeof(line), "%s@ %*p\n", lead, kAddressWidth, pc);
    writer(line, arg);
  }
}

// One frame line with its size, "(unknown)" for a size not above 0; the
// symbol is looked up at `symbol_pc` only.
void DumpFrameWithSize(const char* lead, void* pc, void* symbol_pc, int size,
                       bool symbolize, DumpWriter writer, void* arg) {
  char size_text[16];
  if (size > 0) {
    std::snprintf(size_text, sizeof(size_text), "%9d", size);
  } else {
    std::snprintf(size_text, sizeof(size_text), "%s", "(unknown)");
  }
  char line[1024];
  if (symbolize) {
    char symbol[1024];
    if (!absl::Symbolize(symbol_pc, symbol, sizeof(symbol))) {
      std::snprintf(symbol, sizeof(symbol), "%s", "(unknown)");
    }
    std::snprintf(line, sizeof(line), "%s@ %*p  %s  %s\n", lead, kAddressWidth,
                  pc, size_text, symbol);
  } else {
    std::snprintf(line, sizeof(line), "%s@ %*p  %s\n", lead, kAddressWidth, pc,
                  size_text);
  }
  writer(line, arg);
}

// Collects at most `max_depth` return addresses of the stack, starting at
// `anchor` (a return address of the collecting frame, which the unwinder may
// or may not report) and leaving out `skip` more frames. Anchoring keeps the
// count right whether or not the unwinder sees the innermost frames.
int CollectFrames(void* anchor, int skip, void** frames, int max_depth) {
  constexpr int kMaxCollected = 128;
  void* collected[kMaxCollected];
  const int depth = absl::GetStackTrace(collected, kMaxCollected, 0);
  // Example: with collected = [a, b, anchor, c, d] and skip 1, first stops at 2, becomes 3, and c
  // and d are copied.
  int first = 0;
  while (first < depth && collected[first] != anchor) ++first;
  if (first == depth) first = 0;
  first += skip;
  int count = 0;
  for (int i = first; i < depth && count < max_depth; ++i) {
    frames[count++] = collected[i];
  }
  return count;
}

void RunStackDumpHook(void* const* frames, int depth, DumpWriter writer,
                      void* arg) {
  // Loads the hook once, so a concurrent SetStackDumpHook cannot change it between the check and
  // the call.
  if (StackDumpHook hook = stack_dump_hook.load(std::memory_order_acquire)) {
    hook(const_cast<const void* const*>(frames), depth, writer, arg);
  }
}

}  // namespace

void WriteToStderr(const char* line, void* /*arg*/) {
  const int saved_errno = errno;
  const std::size_t size = std::strlen(line);
  // Goes straight to the descriptor with write; a short or failed write is ignored, and errno is
  // put back afterwards.
  [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, line, size);
  errno = saved_errno;
}

// Each writer casts `arg` without checking: here it must be a std::ostream*, below a std::string*
// and a std::FILE*.
void AppendToStream(const char* line, void* arg) {
  *static_cast<std::ostream*>(arg) << line;
}

void AppendToString(const char* line, void* arg) {
  static_cast<std::string*>(arg)->append(line);
}

void WriteToFile(const char* line, void* arg) {
  std::fputs(line, static_cast<std::FILE*>(arg));
}

void SetStackDumpHook(StackDumpHook hook) {
  stack_dump_hook.store(hook, std::memory_order_release);
}

StackDumpHook GetStackDumpHook() {
  return stack_dump_hook.load(std::memory_order_acquire);
}

ABSL_ATTRIBUTE_NOINLINE void DumpStackTrace(int skip, DumpWriter writer,
                                            void* arg) {
  void* frames[kMaxDumpDepth];
  // NOINLINE keeps this a real call, so the anchor is the return address into the caller, which is
  // where printing starts before `skip`.
  const int depth =
      CollectFrames(__builtin_return_address(0), skip, frames, kMaxDumpDepth);
  const bool symbolize = symbolize_copy.load(std::memory_order_relaxed);
  for (int i = 0; i < depth; ++i) {
    DumpFrame(kFrameLead, frames[i], symbolize, writer, arg);
  }
  RunStackDumpHook(frames, depth, writer, arg);
}

void DumpPCAndStackTrace(void* pc, void* const* frames, int depth,
                         DumpWriter writer, void* arg) {
  if (pc != nullptr) {
    DumpFrame(kPcLead, pc, absl::GetFlag(FLAGS_symbolize_stacktrace), writer,
              arg);
  }
  for (int i = 0; i < depth; ++i) {
    DumpFrame(kFrameLead, frames[i], absl::GetFlag(FLAGS_symbolize_stacktrace),
              writer, arg);
  }
}

ABSL_ATTRIBUTE_NOINLINE void DumpStackTraceWithSizes(const void* context,
                                                     DumpWriter writer,
                                                     void* arg) {
  // ProgramCounterFromContext returns null for every context, so the PC line and the prepended
  // hook frame are not produced here.
  void* pc = ProgramCounterFromContext(context);
  void* frames[kMaxDumpDepthWithSizes + 1];
  int sizes[kMaxDumpDepthWithSizes];
  int dropped = 0;
  // Leaves frames[0] free for the program counter of the hook's trace.
  const int depth = absl::GetStackFramesWithContext(
      frames + 1, sizes, kMaxDumpDepthWithSizes, 1, context, &dropped);
  // `dropped` counts the frames beyond the 63 stored and is reported as a trailing line.
  DumpStackFramesAndSizes(pc, frames + 1, sizes, depth, dropped,
                          absl::GetFlag(FLAGS_symbolize_stacktrace), writer,
                          arg);
  if (pc != nullptr) {
    // frames[0] was left free so the hook gets the PC and the frames as one array, one entry
    // longer.
    frames[0] = pc;
    RunStackDumpHook(frames, depth + 1, writer, arg);
  } else {
    RunStackDumpHook(frames + 1, depth, writer, arg);
  }
}

void DumpStackFramesAndSizes(void* pc, void* const* frames, const int* sizes,
                             int depth, int dropped, bool symbolize,
                             DumpWriter writer, void* arg) {
  if (pc != nullptr) {
    DumpFrameWithSize(kPcLead, pc, pc, 0, symbolize, writer, arg);
  }
  for (int i = 0; i < depth; ++i) {
    // The symbol is looked up one byte before each return address; the PC line uses the PC itself
    // with size 0.
    DumpFrameWithSize(kFrameLead, frames[i], static_cast<char*>(frames[i]) - 1,
                      sizes[i], symbolize, writer, arg);
  }
  if (dropped > 0) {
    char line[100];
    std::snprintf(line, sizeof(line), "    @ ... and at least %d more frames\n",
                  dropped);
    writer(line, arg);
  }
}

void* ProgramCounterFromContext(const void* /*context*/) { return nullptr; }

ABSL_ATTRIBUTE_NOINLINE std::string CurrentStackTrace() {
  std::string trace = "Stack trace:\n";
  // Skip 1 leaves out the frame inside CurrentStackTrace, so the trace starts at its caller.
  DumpStackTrace(1, AppendToString, &trace);
  return trace;
}

ABSL_ATTRIBUTE_NOINLINE void CaptureStackTrace(CapturedStackTrace* trace,
                                               int skip) {
  // Uses the same anchoring as DumpStackTrace, capped at 32 frames, with no printing or hook.
  trace->depth = CollectFrames(__builtin_return_address(0), skip, trace->frames,
                               kMaxDumpDepth);
}

void DumpRegisters(const void* /*context*/, DumpWriter writer, void* arg) {
  writer("Register dump on this platform in not yet supported\n", arg);
}

void ExistingTempDirectories(std::vector<std::string>* directories) {
  std::vector<std::string> candidates;
  char system_path[MAX_PATH + 1] = {};
  // GetTempPathA returns 0 on failure and more than MAX_PATH if the buffer is too short; only a
  // length in between is used.
  const DWORD length = GetTempPathA(MAX_PATH + 1, system_path);
  if (length >= 1 && length <= MAX_PATH) candidates.push_back(system_path);
  candidates.push_back("C:\\tmp\\");
  candidates.push_back("C:\\temp\\");
  // Cleared first, so the result holds only the candidates that exist, with the system path first.
  directories->clear();
  for (std::string& candidate : candidates) {
    if (GetFileAttributesA(candidate.c_str()) != INVALID_FILE_ATTRIBUTES) {
      directories->push_back(std::move(candidate));
    }
  }
}

HANDLE OpenFileForWrite(const std::string& path) {
  // CREATE_ALWAYS creates or truncates the file, and share mode 0 keeps others from opening it
  // while the handle is open.
  return CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

void WriteFully(HANDLE file, const char* bytes, std::size_t size) {
  while (size > 0) {
    DWORD written = 0;
    // WriteFile takes a DWORD count, so sizes are fed in chunks of at most 2^30 bytes.
    const auto chunk = static_cast<DWORD>(std::min<std::size_t>(size, 1 << 30));
    // Stops silently on an error or a zero-byte write, leaving the rest unwritten.
    if (!WriteFile(file, bytes, chunk, &written, nullptr) || written == 0) {
      return;
    }
    bytes += written;
    size -= written;
  }
}

void CloseFile(HANDLE file) { CloseHandle(file); }

namespace internal {

bool SymbolizeCopy() { return symbolize_copy.load(std::memory_order_relaxed); }

}  // namespace internal
}  // namespace base

// The flag library records each flag's defining file: these belong to the
// stack-dump unit's library path.
#line 1 "base/examine_stack"
ABSL_FLAG(bool, dump_all_maps_on_failure, false,
          "Include all mappings (rather than just code files) from"
          "/proc/self/maps in a failure dump");
ABSL_FLAG(bool, symbolize_stacktrace, true,
          "Symbolize the stack trace in the tombstone (and any stack trace "
          "dumped with various Dump*StackTrace() functions)")
    .OnUpdate([] {
      base::symbolize_copy.store(absl::GetFlag(FLAGS_symbolize_stacktrace),
                                 std::memory_order_relaxed);
    });
ABSL_FLAG(bool, skip_address_map, false,
          "Skip the address map in the tombstone");
