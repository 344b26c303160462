// The extended real in software: the x87 80-bit format (sign, 15-bit
// exponent with bias 16383, 64-bit significand with an explicit integer
// bit), every operation rounded once to nearest with ties to even, with
// subnormal results as the hardware gives them. Used where the compiler's
// long double is another format (WebAssembly); bit for bit the hardware's
// results for + - * / and square root. Its logarithm and exponential serve
// both builds.
#pragma once

#include <bit>
#include <cfloat>
#include <compare>
#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>

namespace common {

__extension__ using UInt128 = unsigned __int128;

namespace soft {

constexpr int bias = 16383;
constexpr int maxField = 0x7FFF;
constexpr std::uint64_t integerBit = 0x8000'0000'0000'0000ULL;

enum class Kind { zero, finite, infinite, nan };

// A value taken apart: finite values are significand x 2^exponent with the
// significand's top bit set (subnormals normalised too).
struct Unpacked {
  Kind kind = Kind::zero;
  bool negative = false;
  std::int32_t exponent = 0;
  std::uint64_t significand = 0;
};

constexpr int leadingZeros(UInt128 x) {
  const auto high = static_cast<std::uint64_t>(x >> 64);
  if (high != 0) return std::countl_zero(high);
  return 64 + std::countl_zero(static_cast<std::uint64_t>(x));
}

// The product and the quotient of significands in 64-bit steps (no 128-bit
// multiplication, division or variable shift: WebAssembly has none of them
// and calls a library routine for each).

// a x b = high x 2^64 + low.
constexpr void multiplyWords(std::uint64_t a, std::uint64_t b, std::uint64_t& high, std::uint64_t& low) {
  constexpr std::uint64_t half = 0xFFFF'FFFFULL;
  const std::uint64_t a1 = a >> 32, a0 = a & half, b1 = b >> 32, b0 = b & half;
  const std::uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
  const std::uint64_t middle = (p00 >> 32) + (p01 & half) + (p10 & half);
  low = (middle << 32) | (p00 & half);
  high = p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32);
}

// (high x 2^64 + low) / divisor for high < divisor and a divisor with its
// top bit set: two steps of 32-bit digits, each estimated from the
// divisor's top digit and corrected at most twice.
constexpr std::uint64_t divideWords(std::uint64_t high, std::uint64_t low, std::uint64_t divisor,
                                    std::uint64_t& remainder) {
  constexpr std::uint64_t base = 1ULL << 32;
  const std::uint64_t d1 = divisor >> 32, d0 = divisor & (base - 1);
  auto digit = [&](std::uint64_t top, std::uint64_t next) {
    std::uint64_t q = top / d1, rest = top - q * d1;
    while (q >= base || q * d0 > ((rest << 32) | next)) {
      --q;
      rest += d1;
      if (rest >= base) break;
    }
    return q;
  };
  const std::uint64_t q1 = digit(high, low >> 32);
  const std::uint64_t middle = (high << 32) + (low >> 32) - q1 * divisor;  // below the divisor: exact modulo 2^64
  const std::uint64_t q0 = digit(middle, low & (base - 1));
  remainder = (middle << 32) + (low & (base - 1)) - q0 * divisor;
  return (q1 << 32) | q0;
}

}  // namespace soft

class SoftExtended {
 public:
  constexpr SoftExtended() = default;

  template <std::integral T>
  constexpr SoftExtended(T n) {  // NOLINT: integers convert as they do to long double
    if (n == 0) return;
    const bool negative = n < 0;
    std::uint64_t magnitude =
        negative ? 0 - static_cast<std::uint64_t>(static_cast<std::int64_t>(n)) : static_cast<std::uint64_t>(n);
    const int shift = std::countl_zero(magnitude);
    magnitude <<= shift;
    significand_ = magnitude;
    signExponent_ = static_cast<std::uint16_t>((negative ? 0x8000 : 0) | (soft::bias + 63 - shift));
  }

  constexpr SoftExtended(double x) {  // NOLINT: exact, as to long double
    const auto bits = __builtin_bit_cast(std::uint64_t, x);
    const bool negative = bits >> 63;
    const int field = static_cast<int>((bits >> 52) & 0x7FF);
    const std::uint64_t fraction = bits & ((1ULL << 52) - 1);
    const std::uint16_t sign = negative ? 0x8000 : 0;
    if (field == 0x7FF) {
      signExponent_ = static_cast<std::uint16_t>(sign | soft::maxField);
      significand_ = soft::integerBit | (fraction << 11) | (fraction != 0 ? 1ULL << 62 : 0);
      return;
    }
    if (field == 0 && fraction == 0) {
      signExponent_ = sign;
      return;
    }
    std::uint64_t m = field == 0 ? fraction : fraction | (1ULL << 52);
    const int exponent = (field == 0 ? 1 : field) - 1023 - 52;
    const int shift = std::countl_zero(m);
    m <<= shift;
    significand_ = m;
    signExponent_ = static_cast<std::uint16_t>(sign | (exponent + 63 - shift + soft::bias));
  }

#if LDBL_MANT_DIG == 113
  // The compiler's long double is binary128: rounded once to 64 bits.
  constexpr SoftExtended(long double x)  // NOLINT: as a literal of the extended real
      : SoftExtended(fromBinary128(__builtin_bit_cast(UInt128, x))) {}
  explicit constexpr operator long double() const { return __builtin_bit_cast(long double, toBinary128()); }
#else
  SoftExtended(long double x);  // NOLINT: the hardware's format, exact
  explicit operator long double() const;
#endif

  template <std::integral T>
  explicit constexpr operator T() const {  // toward zero, as the built-in conversion
    const soft::Unpacked u = unpack();
    if (u.kind != soft::Kind::finite || u.exponent <= -64 || u.exponent >= 1) return 0;
    const std::uint64_t magnitude = u.exponent == 0 ? u.significand : u.significand >> -u.exponent;
    return static_cast<T>(u.negative ? 0 - magnitude : magnitude);
  }
  explicit operator double() const;

  static constexpr SoftExtended fromBits(std::uint16_t signExponent, std::uint64_t significand) {
    SoftExtended x;
    x.signExponent_ = signExponent;
    x.significand_ = significand;
    return x;
  }
  // binary128: sign, 15-bit exponent, 112-bit fraction; rounded to nearest.
  static constexpr SoftExtended fromBinary128(UInt128 bits);
  // Exact (every extended real is a binary128 value).
  constexpr UInt128 toBinary128() const;
  // The nearest value to a decimal number: sign, digits, optional "."
  // and fraction, optional "E"/"e" and signed exponent; the first other
  // character ends it. Exact, whatever the number of digits.
  static SoftExtended fromDecimal(std::string_view text);
  // The invalid-operation result of the hardware.
  static constexpr SoftExtended nan() { return fromBits(0xFFFF, 0xC000'0000'0000'0000ULL); }
  static constexpr SoftExtended infinity(bool negative = false) {
    return fromBits(static_cast<std::uint16_t>((negative ? 0x8000 : 0) | soft::maxField), soft::integerBit);
  }

  constexpr std::uint16_t signExponent() const { return signExponent_; }
  constexpr std::uint64_t significand() const { return significand_; }

  constexpr soft::Unpacked unpack() const {
    soft::Unpacked u;
    u.negative = signExponent_ >> 15;
    const int field = signExponent_ & soft::maxField;
    if (field == soft::maxField) {
      u.kind = (significand_ << 1) == 0 ? soft::Kind::infinite : soft::Kind::nan;
      return u;
    }
    if (significand_ == 0) return u;
    if (field != 0 && !(significand_ & soft::integerBit)) {  // unnormal: invalid on the hardware
      u.kind = soft::Kind::nan;
      return u;
    }
    const int shift = std::countl_zero(significand_);
    u.kind = soft::Kind::finite;
    u.significand = significand_ << shift;
    u.exponent = (field == 0 ? 1 : field) - soft::bias - 63 - shift;
    return u;
  }

  // significand x 2^exponent (plus a little more when `sticky`), rounded to
  // nearest with ties to even; beyond the range gives infinity.
  static constexpr SoftExtended round(bool negative, std::int32_t exponent, UInt128 significand, bool sticky);
  // The same for high x 2^64 + low with high's top bit set, a normal
  // result in 64-bit steps; the rest goes to `round`.
  static constexpr SoftExtended roundWords(bool negative, std::int32_t exponent, std::uint64_t high, std::uint64_t low,
                                           bool sticky);

  constexpr bool isNan() const { return unpack().kind == soft::Kind::nan; }
  constexpr bool isInfinite() const { return unpack().kind == soft::Kind::infinite; }
  constexpr bool isFinite() const {
    const soft::Kind k = unpack().kind;
    return k == soft::Kind::zero || k == soft::Kind::finite;
  }
  constexpr bool isNegative() const { return signExponent_ >> 15; }

  constexpr SoftExtended operator-() const { return fromBits(signExponent_ ^ 0x8000, significand_); }
  constexpr SoftExtended operator+() const { return *this; }
  constexpr SoftExtended abs() const { return fromBits(signExponent_ & 0x7FFF, significand_); }

  friend constexpr SoftExtended operator+(SoftExtended a, SoftExtended b) { return add(a, b, false); }
  friend constexpr SoftExtended operator-(SoftExtended a, SoftExtended b) { return add(a, b, true); }
  friend constexpr SoftExtended operator*(SoftExtended a, SoftExtended b) { return multiply(a, b); }
  friend constexpr SoftExtended operator/(SoftExtended a, SoftExtended b) { return divide(a, b); }
  SoftExtended& operator+=(SoftExtended b) { return *this = *this + b; }
  SoftExtended& operator-=(SoftExtended b) { return *this = *this - b; }
  SoftExtended& operator*=(SoftExtended b) { return *this = *this * b; }
  SoftExtended& operator/=(SoftExtended b) { return *this = *this / b; }

  friend constexpr bool operator==(SoftExtended a, SoftExtended b) {
    return a.compare(b) == std::partial_ordering::equivalent;
  }
  friend constexpr std::partial_ordering operator<=>(SoftExtended a, SoftExtended b) { return a.compare(b); }

  // Correctly rounded square root; the nearest integer (ties to even) and
  // the integer part, both as reals. The square root and the exponential
  // below stay out of line: a table calls one of them once, and folded into
  // its caller either would be compiled by the engine running the
  // WebAssembly whenever the table starts, needed or not.
  [[gnu::noinline]] SoftExtended squareRoot() const;
  SoftExtended nearestInteger() const;
  SoftExtended integerPart() const;
  // x * k and x / k for a whole number k, rounded once as the general
  // operations with k converted: the same results in fewer word steps, as
  // k has at most 32 significant bits (x / k takes two 64-bit divisions
  // where the general division estimates and corrects 32-bit digits). k
  // below 2, a divisor from 2^31 on, and operands that are not finite and
  // nonzero go to the general operation. Out of line, so that the engine
  // running the WebAssembly compiles them for speed on their own while one
  // long loop calls them.
  [[gnu::noinline]] static SoftExtended timesWhole(SoftExtended x, std::uint32_t k);
  [[gnu::noinline]] static SoftExtended dividedByWhole(SoftExtended x, std::uint32_t k);
  // x * (m + j) / j for j = first, first + 1, ..., last (from 1 on, m + last
  // below 2^32), rounded after each operation: a run of the steps above in
  // one call.
  [[gnu::noinline]] static SoftExtended timesRatios(SoftExtended x, std::uint32_t m, std::uint32_t first,
                                                    std::uint32_t last);
  // Natural logarithm and exponential, computed with about 110 bits and
  // rounded once.
  SoftExtended log() const;
  [[gnu::noinline]] SoftExtended exp() const;

  // The exact decimal expansion taken to `significant` digits, ties to
  // even: value = 0.digits x 10^exponent10 (magnitude only).
  void decimalDigits(int significant, std::string& digits, int& exponent10) const;

 private:
  static constexpr SoftExtended add(SoftExtended a, SoftExtended b, bool subtract);
  static constexpr SoftExtended multiply(SoftExtended a, SoftExtended b);
  static constexpr SoftExtended divide(SoftExtended a, SoftExtended b);
  constexpr std::partial_ordering compare(SoftExtended b) const;
  static constexpr SoftExtended zero(bool negative) { return fromBits(negative ? 0x8000 : 0, 0); }

  std::uint64_t significand_ = 0;
  std::uint16_t signExponent_ = 0;
};

constexpr SoftExtended SoftExtended::round(bool negative, std::int32_t exponent, UInt128 significand, bool sticky) {
  if (significand == 0) return zero(negative);
  const int shift = soft::leadingZeros(significand);
  significand <<= shift;
  exponent -= shift;
  // The value lies in [2^(exponent+127), 2^(exponent+128)).
  const std::int64_t field = static_cast<std::int64_t>(exponent) + 127 + soft::bias;
  // Bits below the result's last place: the drop.
  int drop = 64;
  if (field <= 0) drop = static_cast<int>(std::min<std::int64_t>(64 + 1 - field, 200));
  std::uint64_t kept;
  bool roundBit;
  if (drop >= 129) {
    kept = 0;
    roundBit = false;
    sticky = true;
  } else if (drop == 128) {
    kept = 0;
    roundBit = significand >> 127;
    sticky = sticky || (significand << 1) != 0;
  } else {
    kept = static_cast<std::uint64_t>(significand >> drop);
    roundBit = (significand >> (drop - 1)) & 1;
    sticky = sticky || (significand << (129 - drop)) != 0;
  }
  std::int64_t resultField = field <= 0 ? 0 : field;
  if (roundBit && (sticky || (kept & 1))) {
    ++kept;
    if (kept == 0) {  // carried out of 64 bits
      kept = soft::integerBit;
      ++resultField;
    }
  }
  if (resultField == 0 && (kept & soft::integerBit)) resultField = 1;  // rounded up to the smallest normal
  if (resultField >= soft::maxField) return infinity(negative);
  return fromBits(static_cast<std::uint16_t>((negative ? 0x8000 : 0) | resultField), kept);
}

constexpr SoftExtended SoftExtended::roundWords(bool negative, std::int32_t exponent, std::uint64_t high,
                                                std::uint64_t low, bool sticky) {
  std::int64_t field = static_cast<std::int64_t>(exponent) + 127 + soft::bias;
  if (field <= 0 || field >= soft::maxField)
    return round(negative, exponent, (static_cast<UInt128>(high) << 64) | low, sticky);
  std::uint64_t kept = high;
  if ((low >> 63) && (sticky || (low << 1) != 0 || (kept & 1))) {
    if (++kept == 0) {  // carried out of 64 bits
      kept = soft::integerBit;
      if (++field >= soft::maxField) return infinity(negative);
    }
  }
  return fromBits(static_cast<std::uint16_t>((negative ? 0x8000 : 0) | field), kept);
}

constexpr SoftExtended SoftExtended::fromBinary128(UInt128 bits) {
  const bool negative = static_cast<bool>(bits >> 127);
  const int field = static_cast<int>((bits >> 112) & 0x7FFF);
  const UInt128 fraction = bits & ((static_cast<UInt128>(1) << 112) - 1);
  if (field == 0x7FFF) {
    if (fraction == 0) return infinity(negative);
    return fromBits(static_cast<std::uint16_t>((negative ? 0x8000 : 0) | soft::maxField),
                    soft::integerBit | (1ULL << 62) | static_cast<std::uint64_t>(fraction >> 49));
  }
  if (field == 0 && fraction == 0) return zero(negative);
  const UInt128 m = field == 0 ? fraction : fraction | (static_cast<UInt128>(1) << 112);
  return round(negative, (field == 0 ? 1 : field) - soft::bias - 112, m, false);
}

constexpr UInt128 SoftExtended::toBinary128() const {
  const soft::Unpacked u = unpack();
  UInt128 bits = static_cast<UInt128>(u.negative) << 127;
  switch (u.kind) {
    case soft::Kind::zero:
      return bits;
    case soft::Kind::infinite:
      return bits | (static_cast<UInt128>(0x7FFF) << 112);
    case soft::Kind::nan:
      return bits | (static_cast<UInt128>(0x7FFF) << 112) | (static_cast<UInt128>(1) << 111);
    case soft::Kind::finite:
      break;
  }
  // value = significand x 2^exponent, significand in [2^63, 2^64).
  const int field = u.exponent + 63 + soft::bias;
  if (field >= 1) {
    const UInt128 fraction = (static_cast<UInt128>(u.significand) << 49) & ((static_cast<UInt128>(1) << 112) - 1);
    return bits | (static_cast<UInt128>(field) << 112) | fraction;
  }
  // binary128 subnormal: fraction x 2^(1 - bias - 112); always exact here.
  const int shift = u.exponent - (1 - soft::bias - 112);
  const UInt128 m = u.significand;
  return bits | (shift >= 0 ? m << shift : m >> -shift);
}

constexpr SoftExtended SoftExtended::add(SoftExtended a, SoftExtended b, bool subtract) {
  soft::Unpacked x = a.unpack();
  soft::Unpacked y = b.unpack();
  if (subtract) y.negative = !y.negative;
  if (x.kind == soft::Kind::nan || y.kind == soft::Kind::nan) return nan();
  if (x.kind == soft::Kind::infinite || y.kind == soft::Kind::infinite) {
    if (x.kind == soft::Kind::infinite && y.kind == soft::Kind::infinite && x.negative != y.negative) return nan();
    return infinity(x.kind == soft::Kind::infinite ? x.negative : y.negative);
  }
  if (x.kind == soft::Kind::zero && y.kind == soft::Kind::zero) return zero(x.negative && y.negative);
  if (y.kind == soft::Kind::zero) return a;
  if (x.kind == soft::Kind::zero) return subtract ? -b : b;
  if (x.exponent < y.exponent || (x.exponent == y.exponent && x.significand < y.significand)) std::swap(x, y);
  // In two 64-bit words: the larger as the high word, the smaller aligned
  // below its top bit; what falls off the end is kept as a sticky bit at
  // the bottom, below 63 guard bits.
  const std::uint64_t distance = static_cast<std::uint64_t>(static_cast<std::int64_t>(x.exponent) - y.exponent);
  std::uint64_t high = x.significand, low = 0, smallHigh = 0, smallLow = 0;
  if (distance == 0) {
    smallHigh = y.significand;
  } else if (distance < 64) {
    smallHigh = y.significand >> distance;
    smallLow = y.significand << (64 - distance);
  } else if (distance < 128) {
    smallLow = y.significand >> (distance - 64);
    if (distance > 64 && (y.significand << (128 - distance)) != 0) smallLow |= 1;
  } else {
    smallLow = 1;
  }
  std::int32_t exponent = x.exponent - 64;
  if (x.negative == y.negative) {
    low += smallLow;
    const std::uint64_t carry = low < smallLow ? 1 : 0;
    const std::uint64_t before = high;
    high += smallHigh + carry;
    if (high < before || (carry && high == before)) {  // carried out of 128 bits: one place down
      low = (low >> 1) | (high << 63) | (low & 1);
      high = (high >> 1) | soft::integerBit;
      ++exponent;
    }
    return roundWords(x.negative, exponent, high, low, false);
  }
  const std::uint64_t borrow = low < smallLow ? 1 : 0;
  low -= smallLow;
  high -= smallHigh + borrow;
  if (high == 0 && low == 0) return zero(false);
  if (high == 0) {
    high = low;
    low = 0;
    exponent -= 64;
  }
  if (const int shift = std::countl_zero(high); shift != 0) {
    high = (high << shift) | (low >> (64 - shift));
    low <<= shift;
    exponent -= shift;
  }
  return roundWords(x.negative, exponent, high, low, false);
}

constexpr SoftExtended SoftExtended::multiply(SoftExtended a, SoftExtended b) {
  const soft::Unpacked x = a.unpack();
  const soft::Unpacked y = b.unpack();
  const bool negative = x.negative != y.negative;
  if (x.kind == soft::Kind::nan || y.kind == soft::Kind::nan) return nan();
  if (x.kind == soft::Kind::infinite || y.kind == soft::Kind::infinite) {
    if (x.kind == soft::Kind::zero || y.kind == soft::Kind::zero) return nan();
    return infinity(negative);
  }
  if (x.kind == soft::Kind::zero || y.kind == soft::Kind::zero) return zero(negative);
  std::uint64_t high = 0, low = 0;
  soft::multiplyWords(x.significand, y.significand, high, low);
  std::int32_t exponent = x.exponent + y.exponent;
  if (!(high >> 63)) {  // both significands have their top bit set: one shift at most
    high = (high << 1) | (low >> 63);
    low <<= 1;
    --exponent;
  }
  return roundWords(negative, exponent, high, low, false);
}

constexpr SoftExtended SoftExtended::divide(SoftExtended a, SoftExtended b) {
  const soft::Unpacked x = a.unpack();
  const soft::Unpacked y = b.unpack();
  const bool negative = x.negative != y.negative;
  if (x.kind == soft::Kind::nan || y.kind == soft::Kind::nan) return nan();
  if (x.kind == soft::Kind::infinite) return y.kind == soft::Kind::infinite ? nan() : infinity(negative);
  if (y.kind == soft::Kind::infinite) return zero(negative);
  if (y.kind == soft::Kind::zero) return x.kind == soft::Kind::zero ? nan() : infinity(negative);
  if (x.kind == soft::Kind::zero) return zero(negative);
  // x.significand x 2^64 / y.significand: a leading quotient bit, 64 more,
  // and with no leading bit one more from the remainder; what is left of
  // the remainder is the sticky bit.
  const std::uint64_t d = y.significand;
  const bool leading = x.significand >= d;
  std::uint64_t remainder = 0;
  const std::uint64_t q = soft::divideWords(leading ? x.significand - d : x.significand, 0, d, remainder);
  if (leading)
    return roundWords(negative, x.exponent - y.exponent - 127, soft::integerBit | (q >> 1), q << 63, remainder != 0);
  const bool next = remainder >= d - remainder;  // 2 x remainder >= d
  const std::uint64_t rest = next ? remainder - (d - remainder) : remainder;
  return roundWords(negative, x.exponent - y.exponent - 128, q, next ? soft::integerBit : 0, rest != 0);
}

constexpr std::partial_ordering SoftExtended::compare(SoftExtended b) const {
  const soft::Unpacked x = unpack();
  const soft::Unpacked y = b.unpack();
  if (x.kind == soft::Kind::nan || y.kind == soft::Kind::nan) return std::partial_ordering::unordered;
  if (x.kind == soft::Kind::zero && y.kind == soft::Kind::zero) return std::partial_ordering::equivalent;
  const bool xNegative = x.kind != soft::Kind::zero && x.negative;
  const bool yNegative = y.kind != soft::Kind::zero && y.negative;
  if (xNegative != yNegative) return xNegative ? std::partial_ordering::less : std::partial_ordering::greater;
  // Same sign: order the magnitudes by exponent field, then significand.
  const UInt128 mx = (static_cast<UInt128>(signExponent_ & 0x7FFF) << 64) | significand_;
  const UInt128 my = (static_cast<UInt128>(b.signExponent_ & 0x7FFF) << 64) | b.significand_;
  if (mx == my) return std::partial_ordering::equivalent;
  const bool less = xNegative ? mx > my : mx < my;
  return less ? std::partial_ordering::less : std::partial_ordering::greater;
}

// The functions of the extended real, found by argument-dependent lookup
// where the code calls them unqualified after `using std::...`.
inline SoftExtended fabs(SoftExtended x) { return x.abs(); }
inline SoftExtended sqrt(SoftExtended x) { return x.squareRoot(); }
inline SoftExtended log(SoftExtended x) { return x.log(); }
inline SoftExtended exp(SoftExtended x) { return x.exp(); }
inline SoftExtended nearbyint(SoftExtended x) { return x.nearestInteger(); }
inline SoftExtended trunc(SoftExtended x) { return x.integerPart(); }
inline bool isnan(SoftExtended x) { return x.isNan(); }
inline bool isinf(SoftExtended x) { return x.isInfinite(); }
inline bool isfinite(SoftExtended x) { return x.isFinite(); }

}  // namespace common
