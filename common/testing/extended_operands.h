// Random operands for checking the software extended real against the
// hardware: normal values near 1 and over the whole range, neighbours for
// cancellation, short significands for exact ties, subnormals and the
// special values.
#pragma once

#include <cstdint>

#include "common/soft_extended.h"

namespace common::testing {

// The same bits, or both not a number.
inline bool same(SoftExtended a, SoftExtended b) {
  if (a.isNan() || b.isNan()) return a.isNan() && b.isNan();
  return a.signExponent() == b.signExponent() && a.significand() == b.significand();
}

// Neighbouring finite values of one sign (the last bit of the result
// differs): their places in the order of magnitudes are one apart.
inline bool oneUnitApart(SoftExtended a, SoftExtended b) {
  auto place = [](SoftExtended x) {
    return (static_cast<UInt128>(x.signExponent() & 0x7FFF) << 63) | (x.significand() & ~soft::integerBit);
  };
  const UInt128 pa = place(a), pb = place(b);
  return a.isNegative() == b.isNegative() && (pa - pb == 1 || pb - pa == 1);
}

class ExtendedOperands {
 public:
  explicit ExtendedOperands(std::uint64_t seed) : state_(seed) {}

  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E37'79B9'7F4A'7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58'476D'1CE4'E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D0'49BB'1331'11EBULL;
    return z ^ (z >> 31);
  }

  // One operand; `near` (when given) is a value whose exponent it may share
  // or come close to.
  SoftExtended operand(const SoftExtended* near = nullptr) {
    const std::uint64_t r = next();
    const auto sign = static_cast<std::uint16_t>((r & 1) ? 0x8000 : 0);
    const unsigned kind = static_cast<unsigned>((r >> 1) % 100);
    std::uint64_t significand = next() | soft::integerBit;
    if ((r >> 8) % 8 == 0) significand &= ~0ULL << ((r >> 12) % 64);  // few bits: exact ties
    int field;
    if (near != nullptr && kind < 35) {
      field = (near->signExponent() & 0x7FFF) - static_cast<int>((r >> 20) % 70);
      if ((r >> 30) % 4 == 0) significand = near->significand() ^ (next() >> ((r >> 34) % 64));
    } else if (kind < 60) {
      field = soft::bias - 100 + static_cast<int>((r >> 20) % 200);
    } else if (kind < 80) {
      field = 1 + static_cast<int>((r >> 20) % 0x7FFE);
    } else if (kind < 88) {
      field = 1 + static_cast<int>((r >> 20) % 80);  // just above the subnormals
    } else if (kind < 96) {
      return SoftExtended::fromBits(sign, next() >> (1 + (r >> 20) % 63));  // subnormal
    } else {
      switch ((r >> 20) % 5) {
        case 0:
          return SoftExtended::fromBits(sign, 0);
        case 1:
          return SoftExtended::infinity(sign != 0);
        case 2:
          return SoftExtended::nan();
        case 3:
          return SoftExtended::fromBits(sign | 0x7FFE, ~0ULL);  // the largest
        default:
          return SoftExtended::fromBits(sign | 1, soft::integerBit);  // the smallest normal
      }
    }
    if (field < 1) field = 1;
    if (field > 0x7FFE) field = 0x7FFE;
    return SoftExtended::fromBits(static_cast<std::uint16_t>(sign | field), significand | soft::integerBit);
  }

 private:
  std::uint64_t state_;
};

}  // namespace common::testing
