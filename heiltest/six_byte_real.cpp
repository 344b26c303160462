#include "heiltest/six_byte_real.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "common/decimal_scan.h"
#include "common/errors.h"

namespace heiltest {
namespace {

using common::ErrorPlace;
using common::RuntimeError;

__extension__ typedef unsigned __int128 U128;

constexpr std::uint64_t fractionMask = SixByteReal::hiddenBit - 1;

// A value taken apart: +-significand * 2^exponent, the significand 0 for
// zero and otherwise 40 bits with the hidden bit set.
struct Unpacked {
  bool negative = false;
  std::uint64_t significand = 0;
  int exponent = 0;
};

// Unpacking and rounding are inlined into each operation: a call each
// costs about as much as the arithmetic itself.
[[gnu::always_inline]] inline Unpacked unpack(const SixByteReal& r) {
  return {r.isNegative(), r.significand(), r.unitExponent()};
}

int bitLength(U128 v) {
  const auto high = static_cast<std::uint64_t>(v >> 64);
  if (high != 0) return 128 - __builtin_clzll(high);
  const auto low = static_cast<std::uint64_t>(v);
  return low != 0 ? 64 - __builtin_clzll(low) : 0;
}

// A result beyond the largest magnitude: runtime error 205.
[[noreturn]] void overflow(ErrorPlace place) { throw RuntimeError(common::errorOverflow, place); }

// The one rounding routine: +-magnitude * 2^exponent to the nearest 40-bit
// significand, halves away from zero. Only the first dropped bit decides,
// so a caller may pass a truncated magnitude (a quotient without its
// remainder) as long as it keeps at least one bit below the 40. The range
// is checked on the rounded value: below 2^-128 it becomes zero, above the
// largest magnitude it is runtime error 205.
[[gnu::always_inline]] inline SixByteReal roundAndPack(bool negative, U128 magnitude, int exponent, ErrorPlace place) {
  if (magnitude == 0) return {};
  const int length = bitLength(magnitude);
  std::uint64_t significand;
  if (length > SixByteReal::significandBits) {
    const int dropped = length - SixByteReal::significandBits;
    const bool roundUp = ((magnitude >> (dropped - 1)) & 1) != 0;
    significand = static_cast<std::uint64_t>(magnitude >> dropped) + (roundUp ? 1 : 0);
    exponent += dropped;
    if ((significand >> SixByteReal::significandBits) != 0) {  // rounded up to the next power of two
      significand >>= 1;
      ++exponent;
    }
  } else {
    const int shift = SixByteReal::significandBits - length;
    significand = static_cast<std::uint64_t>(magnitude) << shift;
    exponent -= shift;
  }
  const int biased = exponent + SixByteReal::unitOffset;
  if (biased > 255) overflow(place);
  if (biased < 1) return {};
  const std::uint64_t fraction = significand & fractionMask;
  SixByteReal::Bytes bytes{};
  bytes[0] = static_cast<std::uint8_t>(biased);
  for (int i = 0; i < 5; ++i) bytes[1 + i] = static_cast<std::uint8_t>(fraction >> (8 * i));
  if (negative) bytes[5] = static_cast<std::uint8_t>(bytes[5] | 0x80);
  return SixByteReal::fromBytes(bytes);
}

}  // namespace

SixByteReal::SixByteReal(std::int32_t n) {
  const bool negative = n < 0;
  const std::uint64_t magnitude =
      negative ? std::uint64_t{0} - static_cast<std::uint64_t>(std::int64_t{n}) : static_cast<std::uint64_t>(n);
  *this = roundAndPack(negative, magnitude, 0, sixByteConversion);
}

SixByteReal SixByteReal::fromParts(bool negative, std::uint64_t significand, int exponent) {
  if (significand == 0) return {};
  // Beyond these the value is out of range whatever the significand.
  if (exponent > 1000) overflow(sixByteArithmetic);
  if (exponent < -1000) return {};
  return roundAndPack(negative, significand, exponent, sixByteArithmetic);
}

std::uint64_t SixByteReal::significand() const {
  if (isZero()) return 0;
  std::uint64_t fraction = 0;
  for (int i = 4; i >= 0; --i) fraction = (fraction << 8) | bytes_[1 + i];
  return hiddenBit | (fraction & fractionMask);
}

std::int64_t SixByteReal::orderKey() const {
  if (isZero()) return 0;
  // Exponent above fraction: for normalized values this orders by magnitude.
  const auto key = static_cast<std::int64_t>((std::uint64_t{bytes_[0]} << 39) | (significand() & fractionMask));
  return isNegative() ? -key : key;
}

long double SixByteReal::toLongDouble() const {
  if (isZero()) return 0.0L;
  const long double magnitude = std::ldexp(static_cast<long double>(significand()), unitExponent());
  return isNegative() ? -magnitude : magnitude;
}

namespace {

// The magnitude cut or rounded to an integer, or 2^63 and more when it is
// far beyond 32 bits.
std::uint64_t integerMagnitude(const Unpacked& u, bool roundHalfUp) {
  if (u.significand == 0) return 0;
  if (u.exponent >= 0) return u.exponent > 23 ? std::uint64_t{1} << 63 : u.significand << u.exponent;
  const int shift = -u.exponent;
  if (shift > 41) return 0;  // below one half
  const U128 half = roundHalfUp ? U128{1} << (shift - 1) : 0;
  return static_cast<std::uint64_t>((U128{u.significand} + half) >> shift);
}

std::int32_t toInt32(bool negative, std::uint64_t magnitude) {
  const std::uint64_t limit = negative ? std::uint64_t{1} << 31 : (std::uint64_t{1} << 31) - 1;
  if (magnitude > limit) throw RuntimeError(common::errorInvalidOperation, sixByteConversion);
  const auto value = static_cast<std::int64_t>(magnitude);
  return static_cast<std::int32_t>(negative ? -value : value);
}

}  // namespace

std::int32_t SixByteReal::trunc() const {
  const Unpacked u = unpack(*this);
  return toInt32(u.negative, integerMagnitude(u, false));
}

std::int32_t SixByteReal::round() const {
  const Unpacked u = unpack(*this);
  return toInt32(u.negative, integerMagnitude(u, true));
}

bool SixByteReal::isWhole() const {
  const Unpacked u = unpack(*this);
  if (u.significand == 0 || u.exponent >= 0) return true;
  if (-u.exponent >= significandBits) return false;  // the hidden bit alone lies below 1
  return (u.significand & ((std::uint64_t{1} << -u.exponent) - 1)) == 0;
}

common::Text SixByteReal::toText(int width, int decimals) const {
  return common::formatFixed(common::decimalDigits(toLongDouble(), 11), width, decimals);
}

SixByteReal SixByteReal::operator-() const {
  if (isZero()) return {};
  SixByteReal r = *this;
  r.bytes_[5] = static_cast<std::uint8_t>(r.bytes_[5] ^ 0x80);
  return r;
}

SixByteReal operator+(const SixByteReal& a, const SixByteReal& b) {
  if (b.isZero()) return a.isZero() ? SixByteReal{} : a;
  if (a.isZero()) return b;
  Unpacked larger = unpack(a);
  Unpacked smaller = unpack(b);
  if (larger.exponent < smaller.exponent ||
      (larger.exponent == smaller.exponent && larger.significand < smaller.significand))
    std::swap(larger, smaller);
  const int gap = larger.exponent - smaller.exponent;
  // The smaller summand is then below 2^-24 of a unit of the larger and
  // cannot carry it to another 40-bit value.
  if (gap > 64) return roundAndPack(larger.negative, larger.significand, larger.exponent, sixByteArithmetic);
  const U128 aligned = U128{larger.significand} << gap;  // exact: at most 104 bits
  const U128 magnitude =
      larger.negative == smaller.negative ? aligned + smaller.significand : aligned - smaller.significand;
  return roundAndPack(larger.negative, magnitude, smaller.exponent, sixByteArithmetic);
}

SixByteReal operator*(const SixByteReal& a, const SixByteReal& b) {
  if (a.isZero() || b.isZero()) return {};
  const Unpacked x = unpack(a);
  const Unpacked y = unpack(b);
  return roundAndPack(x.negative != y.negative, U128{x.significand} * y.significand, x.exponent + y.exponent,
                      sixByteArithmetic);
}

SixByteReal operator/(const SixByteReal& a, const SixByteReal& b) {
  if (b.isZero()) throw RuntimeError(common::errorDivisionByZero, sixByteArithmetic);
  if (a.isZero()) return {};
  const Unpacked x = unpack(a);
  const Unpacked y = unpack(b);
  // A quotient of 64 or 65 bits: far more than the one bit below the 40
  // that the rounding needs.
  const U128 quotient = (U128{x.significand} << 64) / y.significand;
  return roundAndPack(x.negative != y.negative, quotient, x.exponent - y.exponent - 64, sixByteArithmetic);
}

SixByteReal SixByteReal::fromDecimal(common::TextView token) {
  // The grammar is ASCII; any other character ends the number.
  std::string text(token.size(), '\0');
  std::transform(token.begin(), token.end(), text.begin(),
                 [](char32_t c) { return c < 0x80 ? static_cast<char>(c) : '\0'; });
  const common::ScannedDecimal d = common::scanDecimal(text);
  switch (d.range) {
    case common::ScannedDecimal::Range::zero:
    case common::ScannedDecimal::Range::tiny:
      return {};
    case common::ScannedDecimal::Range::huge:
      overflow(sixByteConversion);
    case common::ScannedDecimal::Range::inside:
      break;
  }
  // Only the first bit below the 40 decides: the sticky bit is not needed.
  return roundAndPack(d.negative, d.top, static_cast<int>(d.exponent), sixByteConversion);
}

}  // namespace heiltest
