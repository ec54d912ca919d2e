#ifndef PELKO_BASE_CRITICALITY_H_
#define PELKO_BASE_CRITICALITY_H_

// A label for a piece of work: its traffic class (0 to 127) and whether it
// is critical, in one byte (bit 0 the flag, bits 1 to 7 the class).

#include <cstdint>
#include <ostream>

namespace base {

class Criticality {
 public:
  // USER_FACING and critical.
  constexpr Criticality() = default;
  constexpr Criticality(int traffic_class, bool critical)
      : value_(static_cast<std::uint8_t>((traffic_class << 1) |
                                         (critical ? 1 : 0))) {}

  constexpr int traffic_class() const { return value_ >> 1; }
  constexpr void set_traffic_class(int traffic_class) {
    value_ = static_cast<std::uint8_t>((traffic_class << 1) | (value_ & 1));
  }
  constexpr bool is_critical() const { return (value_ & 1) != 0; }
  constexpr void set_critical(bool critical) {
    value_ = static_cast<std::uint8_t>((value_ & 0xFE) | (critical ? 1 : 0));
  }

  void swap(Criticality& other) {
    const std::uint8_t value = value_;
    value_ = other.value_;
    other.value_ = value;
  }

 private:
  static constexpr int kUserFacing = 4;

  std::uint8_t value_ = (kUserFacing << 1) | 1;
};

inline void swap(Criticality& a, Criticality& b) { a.swap(b); }

// "USER_FACING:critical", "BEST_EFFORT:non-critical"; classes without a
// name print as "" (":critical").
std::ostream& operator<<(std::ostream& os, const Criticality& criticality);

}  // namespace base

#endif  // PELKO_BASE_CRITICALITY_H_
