/*
 * Implements a byte source over an absl::Cord that tracks its place with a CharIterator and a
 * separate count of bytes left, plus a sink that appends to a Cord. Copies from the threshold on
 * avoid duplicating bytes. A CordByteSink, recognised by the address of kCordByteSinkTag, receives
 * a Cord sharing the source's storage, and other sinks receive heap-held sub-Cords through
 * AppendOwned. Errors go to abseil's raw log under the Cord library's file name.
 */
#include "strings/cord_reader.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "absl/base/internal/endian.h"
#include "absl/base/internal/raw_logging.h"
#include "absl/base/log_severity.h"
#include "absl/flags/flag.h"
#include "absl/strings/str_cat.h"

namespace {

// The reader reports under the Cord library's file.
constexpr char kCordFile[] = "third_party/absl/strings/cord";

// Mirror of the flag, read on each CopyTo; it starts at the flag's default, so it holds before any
// update.
std::atomic<std::size_t> copy_sharing_threshold{512};

// CordByteSink's type tag.
constexpr char kCordByteSinkTag = 0;

void ReportToAbseilLog(absl::LogSeverity severity, int line,
                       const std::string& message) {
  absl::raw_logging_internal::internal_log_function(severity, kCordFile, line,
                                                    message);
}

[[noreturn]] void ReportFatal(int line, const std::string& message) {
  ReportToAbseilLog(absl::LogSeverity::kFatal, line, message);
  std::abort();  // the hook does not return on FATAL
}

void ReleaseSharedPiece(void* piece) { delete static_cast<absl::Cord*>(piece); }

}  // namespace

ABSL_FLAG(std::int32_t, copy_sharing_threshold, 512,
          "CordReader::CopyTo shares pieces of at least this many bytes "
          "instead of copying them")
    .OnUpdate([] {
      const std::int32_t value = absl::GetFlag(FLAGS_copy_sharing_threshold);
      // Negative flag values become 0, which sends every CopyTo down the sharing path.
      copy_sharing_threshold.store(
          static_cast<std::size_t>(std::max<std::int32_t>(value, 0)),
          std::memory_order_relaxed);
    });

void CordByteSink::Append(const char* bytes, std::size_t n) {
  dest_->Append(absl::string_view(bytes, n));
}

void CordByteSink::AppendOwned(absl::string_view bytes, void* release_arg,
                               void (*release)(void*)) {
  // Empty bytes add no piece to the Cord, so they are released here to keep the once-only release
  // promise.
  if (bytes.empty()) {
    release(release_arg);
    return;
  }
  dest_->Append(absl::MakeCordFromExternal(
      bytes, [release_arg, release] { release(release_arg); }));
}

const void* CordByteSink::TypeTag() { return &kCordByteSinkTag; }

void CordReader::Skip(std::size_t n) {
  if (n > available_) {
    ReportFatal(
        __LINE__,
        absl::StrCat("Check n <= Available() failed: ", "Requested skip (", n,
                     ") is larger than available (", available_, ")"));
  }
  if (n == 0) return;
  absl::Cord::Advance(&position_, n);
  available_ -= n;
}

void CordReader::ReadBytes(std::size_t n, char* dest) {
  while (n > 0) {
    const absl::string_view chunk = Peek();
    const std::size_t k = std::min(n, chunk.size());
    std::memcpy(dest, chunk.data(), k);
    Skip(k);
    dest += k;
    n -= k;
  }
}

bool CordReader::ReadLittleEndian32(std::uint32_t* out) {
  if (available_ < sizeof(*out)) return false;
  char bytes[sizeof(*out)];
  ReadBytes(sizeof(bytes), bytes);
  *out = absl::little_endian::Load32(bytes);
  return true;
}

bool CordReader::ReadLittleEndian64(std::uint64_t* out) {
  if (available_ < sizeof(*out)) return false;
  char bytes[sizeof(*out)];
  ReadBytes(sizeof(bytes), bytes);
  *out = absl::little_endian::Load64(bytes);
  return true;
}

absl::Cord CordReader::ReadCord(std::size_t n) {
  if (n > available_) {
    ReportToAbseilLog(absl::LogSeverity::kError, __LINE__,
                      "CordReader::ReadCord() overran input.");
    n = available_;
  }
  // n is at most available_, which is at most the Cord's size, so equality means nothing was read
  // yet and the whole Cord is wanted; returning a copy of the Cord shares its storage.
  if (n == cord_->size()) {
    // Nothing was read yet: the whole Cord.
    position_ = cord_->char_end();
    available_ = 0;
    return *cord_;
  }
  // Up to 15 bytes, the size of the buffer below, are copied into a new Cord instead of sharing
  // storage.
  if (n <= 15) {
    char bytes[15];
    ReadBytes(n, bytes);
    return absl::Cord(absl::string_view(bytes, n));
  }
  // AdvanceAndRead moves position_ but not this count, so the count is kept in step by hand.
  available_ -= n;
  return absl::Cord::AdvanceAndRead(&position_, n);
}

void CordReader::CopyTo(strings::ByteSink* sink, std::size_t n) {
  if (n < copy_sharing_threshold.load(std::memory_order_relaxed)) {
    ByteSource::CopyTo(sink, n);
    return;
  }
  if (sink->TypeTag() == &kCordByteSinkTag) {
    // A matching tag means the sink is a CordByteSink, so the bytes go over as one shared Cord;
    // ReadCord logs any overrun under its own name.
    static_cast<CordByteSink*>(sink)->cord()->Append(ReadCord(n));
    return;
  }
  const std::size_t min_owned = sink->MinOwnedSize();
  while (n > 0) {
    const absl::string_view chunk = Peek();
    if (chunk.empty()) {
      ReportToAbseilLog(absl::LogSeverity::kError, __LINE__,
                        "CordReader::CopyTo() overran input.");
      return;
    }
    const std::size_t k = std::min(n, chunk.size());
    // Example: chunks of 1200, 800 and 1500 bytes, a minimum of 1000 and n of 3000 give 1200
    // owned, then 800 appended, then 1000 owned.
    if (k < min_owned) {
      sink->Append(chunk.data(), k);
      Skip(k);
    } else {
      // The sink holds a share of the chunk until it releases the piece.
      auto piece = std::make_unique<absl::Cord>(
          absl::Cord::AdvanceAndRead(&position_, k));
      available_ -= k;
      if (absl::optional<absl::string_view> bytes = piece->TryFlat()) {
        sink->AppendOwned(*bytes, piece.release(), &ReleaseSharedPiece);
      } else {
        // The piece is not one flat run, so its bytes are copied from the chunk view, which stays
        // valid because the source Cord is unchanged; the piece is freed when it leaves scope.
        sink->Append(chunk.data(), k);
      }
    }
    n -= k;
  }
}
