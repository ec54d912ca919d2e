#ifndef PELKO_STRINGS_BYTESTREAM_H_
#define PELKO_STRINGS_BYTESTREAM_H_

// Streams of bytes: a ByteSink is a destination that bytes are appended to,
// a ByteSource an origin that bytes are read from in contiguous pieces.
//
//   strings::FlatByteSource source(text);
//   std::string copy;
//   strings::StringByteSink sink(&copy);
//   source.CopyTo(&sink, source.Available());
//
// Beside the two interfaces stand sinks into a fixed array (checked and
// unchecked), into an owned growing array, into a string and into nothing,
// and sources over one contiguous range and over a prefix of another source.
// Misused arguments are fatal raw-log checks from file "bytestream".

#include <cstddef>
#include <memory>
#include <string>

#include "absl/strings/string_view.h"

namespace strings {

class ByteSink {
 public:
  ByteSink() = default;
  ByteSink(const ByteSink&) = delete;
  ByteSink& operator=(const ByteSink&) = delete;
  virtual ~ByteSink() = default;

  // Appends a copy of the n bytes. Bytes that already lie at the sink's end
  // (written into a buffer from ReserveAppendBuffer) are only counted.
  virtual void Append(const char* bytes, std::size_t n) = 0;

  // Appends `bytes`, which stay valid until the sink calls
  // release(release_arg); it does so exactly once, possibly before
  // returning. By default the bytes are copied and released at once.
  virtual void AppendOwned(absl::string_view bytes, void* release_arg,
                           void (*release)(void*));

  // The piece size from which a source should prefer AppendOwned to Append.
  // By default never.
  virtual std::size_t MinOwnedSize();

  // A writable buffer of at least `min_capacity` (>= 1) bytes, its usable
  // size in *allocated_capacity. The caller fills a prefix and passes it to
  // Append. `scratch` (at least `min_capacity` bytes) is returned when the
  // sink has no room of its own; by default always.
  virtual char* ReserveAppendBuffer(std::size_t min_capacity,
                                    std::size_t desired_capacity_hint,
                                    char* scratch, std::size_t scratch_capacity,
                                    std::size_t* allocated_capacity);

  virtual void Flush();

  // Null, or a value unique to a sink class that sources recognise in order
  // to take a faster path.
  virtual const void* TypeTag();

 protected:
  // The argument checks of ReserveAppendBuffer, fatal when they fail.
  static void CheckReserveArguments(std::size_t min_capacity,
                                    std::size_t scratch_capacity);
};

class ByteSource {
 public:
  ByteSource() = default;
  ByteSource(const ByteSource&) = delete;
  ByteSource& operator=(const ByteSource&) = delete;
  virtual ~ByteSource() = default;

  // Bytes not yet consumed.
  virtual std::size_t Available() const = 0;

  // The next contiguous piece, not consumed; empty only when nothing is left.
  virtual absl::string_view Peek() = 0;

  // Consumes n bytes; n must not exceed Available().
  virtual void Skip(std::size_t n) = 0;

  // Appends the next n bytes to `sink` and consumes them. A source that runs
  // dry logs an ERROR and stops with what it had.
  virtual void CopyTo(ByteSink* sink, std::size_t n);
};

// Writes into a caller's array of fixed capacity, dropping what does not
// fit and remembering that it did.
class CheckedArrayByteSink : public ByteSink {
 public:
  CheckedArrayByteSink(char* array, std::size_t capacity);

  void Append(const char* bytes, std::size_t n) override;
  char* ReserveAppendBuffer(std::size_t min_capacity,
                            std::size_t desired_capacity_hint, char* scratch,
                            std::size_t scratch_capacity,
                            std::size_t* allocated_capacity) override;

  std::size_t WrittenSize() const { return size_; }
  bool IsTruncated() const { return truncated_; }

 private:
  char* const array_;
  const std::size_t capacity_;
  std::size_t size_ = 0;
  bool truncated_ = false;
};

// Writes into a caller's array that the caller guarantees is large enough.
class RawArrayByteSink : public ByteSink {
 public:
  explicit RawArrayByteSink(char* dest) : dest_(dest) {}

  void Append(const char* bytes, std::size_t n) override;
  char* ReserveAppendBuffer(std::size_t min_capacity,
                            std::size_t desired_capacity_hint, char* scratch,
                            std::size_t scratch_capacity,
                            std::size_t* allocated_capacity) override;

 private:
  char* dest_;  // the next byte to write
};

// Writes into an array of its own that grows by at least half each time.
class GrowingArrayByteSink : public ByteSink {
 public:
  explicit GrowingArrayByteSink(std::size_t initial_capacity);

  void Append(const char* bytes, std::size_t n) override;
  char* ReserveAppendBuffer(std::size_t min_capacity,
                            std::size_t desired_capacity_hint, char* scratch,
                            std::size_t scratch_capacity,
                            std::size_t* allocated_capacity) override;

  // Grows the array to max(capacity + amount, capacity * 3 / 2) bytes.
  void Expand(std::size_t amount);

  // Moves the contents into an array of exactly their size when more than a
  // quarter of a capacity above 256 bytes lies unused.
  void ShrinkToFit();

  // Shrinks to fit, then hands the array (free it with delete[]) and its
  // size to the caller. The sink is left empty and stays usable.
  std::unique_ptr<char[]> TakeBuffer(std::size_t* size_out);

  std::size_t size() const { return size_; }
  std::size_t capacity() const { return capacity_; }

 private:
  // Reallocates to `new_capacity` (>= size_) zero-filled bytes.
  void Reallocate(std::size_t new_capacity);
  // Grows so that `needed` bytes fit.
  void GrowTo(std::size_t needed);

  std::size_t capacity_;
  std::unique_ptr<char[]> buf_;
  std::size_t size_ = 0;
};

// Appends to a caller's string.
class StringByteSink : public ByteSink {
 public:
  explicit StringByteSink(std::string* dest) : dest_(dest) {}

  void Append(const char* bytes, std::size_t n) override;
  // Returns `scratch`, without the argument checks of the other sinks.
  char* ReserveAppendBuffer(std::size_t min_capacity,
                            std::size_t desired_capacity_hint, char* scratch,
                            std::size_t scratch_capacity,
                            std::size_t* allocated_capacity) override;

 private:
  std::string* const dest_;
};

// Drops every byte.
class DiscardingByteSink : public ByteSink {
 public:
  void Append(const char* bytes, std::size_t n) override;
};

// Reads one contiguous range that the caller keeps alive.
class FlatByteSource : public ByteSource {
 public:
  explicit FlatByteSource(absl::string_view input) : input_(input) {}

  std::size_t Available() const override { return input_.size(); }
  absl::string_view Peek() override { return input_; }
  void Skip(std::size_t n) override;

 private:
  absl::string_view input_;  // the bytes not yet consumed
};

// Reads at most `limit` bytes of another source, which it advances too.
// Skipping past the limit is fatal; a copy past it stops at the limit and
// logs an ERROR, as a source that runs dry does.
class LimitByteSource : public ByteSource {
 public:
  LimitByteSource(ByteSource* source, std::size_t limit)
      : source_(source), limit_(limit) {}

  std::size_t Available() const override;
  absl::string_view Peek() override;
  void Skip(std::size_t n) override;
  void CopyTo(ByteSink* sink, std::size_t n) override;

 private:
  // Lowers the limit by n, which must not exceed it.
  void Consume(std::size_t n);

  ByteSource* const source_;
  std::size_t limit_;  // bytes this wrapper may still hand out
};

}  // namespace strings

#endif  // PELKO_STRINGS_BYTESTREAM_H_
