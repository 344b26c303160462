// The 6-byte real of heiltest, bit for bit: an exponent byte with bias 129
// (0 is the value zero), then a 39-bit fraction with a hidden leading 1 and
// the sign in the top bit of the last byte. Magnitudes from 2^-128 (about
// 2.9E-39) to just below 2^127 (about 1.7E38), about 12 significant digits.
//
// Every operation works on the integer significand and ends in one rounding
// routine: nearest 40-bit significand, halves away from zero; a rounded
// magnitude below 2^-128 becomes zero, one above the largest is runtime
// error 205. Division by zero is 200; Trunc and Round outside 32-bit signed
// are 207.
#pragma once

#include <array>
#include <compare>
#include <cstdint>

#include "common/errors.h"
#include "common/text.h"

namespace heiltest {

// Where the 6-byte real's runtime errors arise: its own segment of the error
// line's place, the operation within it.
inline constexpr auto sixByteArithmetic = static_cast<common::ErrorPlace>(0x0004'0001);
inline constexpr auto sixByteConversion = static_cast<common::ErrorPlace>(0x0004'0002);

class SixByteReal {
 public:
  using Bytes = std::array<std::uint8_t, 6>;

  static constexpr int exponentBias = 129;
  static constexpr int significandBits = 40;
  static constexpr std::uint64_t hiddenBit = std::uint64_t{1} << (significandBits - 1);
  // A biased exponent e gives the integer significand m the value m * 2^(e - unitOffset).
  static constexpr int unitOffset = exponentBias + significandBits - 1;

  constexpr SixByteReal() = default;  // zero
  // Exact: every 32-bit integer fits in 40 bits.
  explicit SixByteReal(std::int32_t n);

  static SixByteReal fromBytes(const Bytes& bytes) {
    SixByteReal r;
    r.bytes_ = bytes;
    return r;
  }
  // The value significand * 2^exponent, rounded like an arithmetic result
  // (205 at `sixByteArithmetic` above the range).
  static SixByteReal fromParts(bool negative, std::uint64_t significand, int exponent);
  // The nearest value to a decimal number in the grammar of readReal
  // (checked by the caller): exact, whatever the number of digits. Above
  // the range it is runtime error 205 at `sixByteConversion`.
  static SixByteReal fromDecimal(common::TextView token);

  const Bytes& bytes() const { return bytes_; }
  bool isZero() const { return bytes_[0] == 0; }
  bool isNegative() const { return !isZero() && (bytes_[5] & 0x80) != 0; }
  // The 40-bit significand with its hidden bit (0 for zero) and the power of
  // two of its unit: value = +-significand() * 2^unitExponent().
  std::uint64_t significand() const;
  int unitExponent() const { return bytes_[0] - unitOffset; }

  // Exact: 40 bits and this exponent range fit the extended real.
  long double toLongDouble() const;
  // Cut toward zero; 207 outside 32-bit signed.
  std::int32_t trunc() const;
  // Nearest integer, halves away from zero; 207 outside 32-bit signed.
  std::int32_t round() const;
  bool isWhole() const;

  // Fixed notation with `decimals` decimals, right-aligned in `width`, from
  // the value taken to 11 significant digits.
  common::Text toText(int width, int decimals) const;

  SixByteReal operator-() const;
  friend SixByteReal operator+(const SixByteReal& a, const SixByteReal& b);
  friend SixByteReal operator-(const SixByteReal& a, const SixByteReal& b) { return a + -b; }
  friend SixByteReal operator*(const SixByteReal& a, const SixByteReal& b);
  friend SixByteReal operator/(const SixByteReal& a, const SixByteReal& b);

  // Exact comparisons; every zero equals every other zero.
  friend bool operator==(const SixByteReal& a, const SixByteReal& b) { return a.orderKey() == b.orderKey(); }
  friend std::strong_ordering operator<=>(const SixByteReal& a, const SixByteReal& b) {
    return a.orderKey() <=> b.orderKey();
  }

 private:
  // A signed integer that orders like the value.
  std::int64_t orderKey() const;

  Bytes bytes_{};
};

}  // namespace heiltest
