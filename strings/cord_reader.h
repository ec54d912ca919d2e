#ifndef PELKO_STRINGS_CORD_READER_H_
#define PELKO_STRINGS_CORD_READER_H_

// A byte source over an absl::Cord and a byte sink into one.
//
// CordReader hands out the Cord's bytes chunk by chunk where they lie,
// without flattening it, and passes large pieces on by sharing the Cord's
// storage: ReadCord always, CopyTo from `copy_sharing_threshold` bytes on
// (512 unless the flag says otherwise).
//
//   CordReader reader(cord);
//   absl::string_view chunk;
//   while (reader.Next(&chunk)) Consume(chunk);
//
// Misuse is fatal, reported through abseil's internal log from file
// "third_party/absl/strings/cord".

#include <cstddef>
#include <cstdint>

#include "absl/flags/declare.h"
#include "absl/strings/cord.h"
#include "absl/strings/string_view.h"
#include "strings/bytestream.h"

ABSL_DECLARE_FLAG(std::int32_t, copy_sharing_threshold);

// Appends to a caller's Cord; adopts pieces of 512 bytes and more.
class CordByteSink : public strings::ByteSink {
 public:
  explicit CordByteSink(absl::Cord* dest) : dest_(dest) {}

  void Append(const char* bytes, std::size_t n) override;
  // The bytes become an external piece of the Cord, released when the Cord
  // lets go of it; empty bytes are released at once.
  void AppendOwned(absl::string_view bytes, void* release_arg,
                   void (*release)(void*)) override;
  std::size_t MinOwnedSize() override { return 512; }
  const void* TypeTag() override;

  absl::Cord* cord() const { return dest_; }

 private:
  absl::Cord* const dest_;
};

// Reads a Cord that outlives the reader and stays unchanged meanwhile.
class CordReader final : public strings::ByteSource {
 public:
  explicit CordReader(const absl::Cord& cord)
      : cord_(&cord), position_(cord.char_begin()), available_(cord.size()) {}

  std::size_t Available() const override { return available_; }
  absl::string_view Peek() override {
    if (available_ == 0) return {};
    return absl::Cord::ChunkRemaining(position_);
  }
  // Fatal when n exceeds Available().
  void Skip(std::size_t n) override;
  // Shares the bytes when n reaches the copy-sharing threshold: a CordByteSink
  // receives a shared Cord, another sink receives whole pieces of at least
  // its MinOwnedSize() through AppendOwned.
  void CopyTo(strings::ByteSink* sink, std::size_t n) override;

  // The next n bytes as a Cord sharing the source's storage (an inline copy
  // up to 15 bytes). Asking for more than is left logs an ERROR and returns
  // what is left.
  absl::Cord ReadCord(std::size_t n);

  // Like Peek, and consumes the piece. False when nothing is left.
  bool Next(absl::string_view* chunk) {
    *chunk = Peek();
    if (chunk->empty()) return false;
    absl::Cord::Advance(&position_, chunk->size());
    available_ -= chunk->size();
    return true;
  }

  // Copies the next n bytes (at most Available()) to `dest`.
  void ReadBytes(std::size_t n, char* dest);

  // The next 4 or 8 bytes as a little-endian number; false, consuming
  // nothing, when fewer are left.
  bool ReadLittleEndian32(std::uint32_t* out);
  bool ReadLittleEndian64(std::uint64_t* out);

 private:
  const absl::Cord* const cord_;
  absl::Cord::CharIterator position_;
  std::size_t available_;
};

#endif  // PELKO_STRINGS_CORD_READER_H_
