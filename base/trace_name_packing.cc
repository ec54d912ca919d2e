#include "base/trace_name_packing.h"

#include <atomic>
#include <cstdio>
#include <string>

#include "absl/base/internal/raw_logging.h"
#include "absl/base/optimization.h"
#include "absl/flags/flag.h"
#include "absl/numeric/bits.h"
#include "absl/strings/str_cat.h"

namespace base {
namespace {

constexpr char kFile[] = "base/tracecontext-ktrace";
constexpr std::uint32_t kLargestUnpacked = 24575;

// One bit per hash: whether it was announced. Updated with a plain read
// and write of its word, so racing announcements may repeat a name.
std::atomic<std::uint32_t> announced[65536 / 32];

// Copies of the once-flags, kept by their change callbacks: the flag
// library's reads cost more than the hash itself.
std::atomic<bool> clear_once_copy{true};
std::atomic<bool> set_once_copy{false};

void FillAnnounced(std::uint32_t word) {
  for (std::atomic<std::uint32_t>& bits : announced) {
    bits.store(word, std::memory_order_relaxed);
  }
}

// To standard error and, through abseil's internal-log hook, to the log.
void Announce(int line, const std::string& text) {
  std::fprintf(stderr, "%s\n", text.c_str());
  absl::raw_logging_internal::internal_log_function(absl::LogSeverity::kInfo,
                                                    kFile, line, text);
}

template <int kBits>
std::uint16_t RotateLeft(std::uint16_t value) {
  return static_cast<std::uint16_t>((value << kBits) | (value >> (16 - kBits)));
}

// Each byte is XORed into the hash rotated left by 5. Two bytes at a time
// (the hash rotated by 10, the first byte by 5) halve the chain of
// dependent steps.
std::uint16_t HashName(std::string_view name) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(name.data());
  const std::size_t size = name.size();
  std::uint16_t hash = 0;
  std::size_t i = 0;
  for (; i + 2 <= size; i += 2) {
    const auto pair =
        static_cast<std::uint16_t>(RotateLeft<5>(bytes[i]) ^ bytes[i + 1]);
    hash = static_cast<std::uint16_t>(RotateLeft<10>(hash) ^ pair);
  }
  if (i < size)
    hash = static_cast<std::uint16_t>(RotateLeft<5>(hash) ^ bytes[i]);
  return hash;
}

}  // namespace

std::uint16_t PackNameTo16(std::string_view name) {
  const std::uint16_t hash = HashName(name);
  if (ABSL_PREDICT_FALSE(clear_once_copy.load(std::memory_order_relaxed))) {
    Announce(__LINE__, "PackNameTo16=clear once");
    FillAnnounced(0);
    absl::SetFlag(&FLAGS_rpc_add_ktrace_clear_once, false);
  }
  if (ABSL_PREDICT_FALSE(set_once_copy.load(std::memory_order_relaxed))) {
    Announce(__LINE__, "PackNameTo16=set once");
    FillAnnounced(~std::uint32_t{0});
    absl::SetFlag(&FLAGS_rpc_add_ktrace_set_once, false);
  }
  std::atomic<std::uint32_t>& word = announced[hash / 32];
  const std::uint32_t bit = std::uint32_t{1} << (hash % 32);
  const std::uint32_t bits = word.load(std::memory_order_relaxed);
  if ((bits & bit) != 0) return hash;
  word.store(bits | bit, std::memory_order_relaxed);
  Announce(__LINE__, absl::StrCat("PackNameTo16 ", hash, ";",
                                  absl::string_view(name.data(), name.size())));
  return hash;
}

std::uint16_t PackTo16(std::uint32_t number) {
  if (number <= kLargestUnpacked) return static_cast<std::uint16_t>(number);
  const int top = absl::bit_width(number) - 1;
  return static_cast<std::uint16_t>(
      (top << 11) | (((number >> (top - 3)) & 7) << 8) | (number & 0xFF));
}

std::uint32_t UnpackFrom16(std::uint16_t packed) {
  if (packed <= kLargestUnpacked) return packed;
  const int top = packed >> 11;
  return ((((packed >> 8) & 7u) | 8u) << (top - 3)) | (packed & 0xFFu);
}

std::uint16_t TruncateTo16(std::uint32_t number) {
  return static_cast<std::uint16_t>(number);
}

}  // namespace base

// The flag library records each flag's defining file.
#line 1 "base/tracecontext-ktrace"
ABSL_FLAG(bool, rpc_add_ktrace_annotations, false,
          "Make extra system calls when sending and receiving messages so "
          "that ktrace can easily get timestamps for message activity. Put "
          "each new hash/name into stderr once.");
ABSL_FLAG(bool, rpc_add_ktrace_clear_once, true,
          "Clear all new hash/name bits.")
    .OnUpdate([] {
      base::clear_once_copy.store(
          absl::GetFlag(FLAGS_rpc_add_ktrace_clear_once));
    });
ABSL_FLAG(bool, rpc_add_ktrace_set_once, false, "Set all new hash/name bits.")
    .OnUpdate([] {
      base::set_once_copy.store(absl::GetFlag(FLAGS_rpc_add_ktrace_set_once));
    });
