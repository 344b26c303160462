#include "soft_extended.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "big_natural.h"
#include "decimal_scan.h"

namespace common {
namespace {

using soft::Kind;
using soft::Unpacked;

// ---- A wide real for the logarithm and the exponential: a 128-bit
// significand (top bit set, or zero) times a power of two. Every step
// truncates, so each costs at most 2^-127 of its result.
struct Wide {
  bool negative = false;
  std::int32_t exponent = 0;
  UInt128 significand = 0;
};

Wide normalised(Wide w) {
  if (w.significand == 0) return Wide{};
  const int shift = soft::leadingZeros(w.significand);
  w.significand <<= shift;
  w.exponent -= shift;
  return w;
}

Wide wideOf(bool negative, UInt128 magnitude, std::int32_t exponent = 0) {
  return normalised(Wide{negative, exponent, magnitude});
}

Wide wideOf(const Unpacked& u) {
  return wideOf(u.negative, static_cast<UInt128>(u.significand) << 64, u.exponent - 64);
}

Wide wideOfInteger(std::int64_t n) {
  return wideOf(n < 0, n < 0 ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n));
}

Wide wideMultiply(const Wide& a, const Wide& b) {
  if (a.significand == 0 || b.significand == 0) return Wide{};
  const auto a1 = static_cast<std::uint64_t>(a.significand >> 64), a0 = static_cast<std::uint64_t>(a.significand);
  const auto b1 = static_cast<std::uint64_t>(b.significand >> 64), b0 = static_cast<std::uint64_t>(b.significand);
  const UInt128 p11 = static_cast<UInt128>(a1) * b1, p10 = static_cast<UInt128>(a1) * b0;
  const UInt128 p01 = static_cast<UInt128>(a0) * b1, p00 = static_cast<UInt128>(a0) * b0;
  const UInt128 middle = (p00 >> 64) + static_cast<std::uint64_t>(p10) + static_cast<std::uint64_t>(p01);
  const UInt128 high = p11 + (p10 >> 64) + (p01 >> 64) + (middle >> 64);
  return normalised(Wide{a.negative != b.negative, a.exponent + b.exponent + 128, high});
}

Wide wideAdd(Wide a, Wide b) {
  if (a.significand == 0) return b;
  if (b.significand == 0) return a;
  if (a.exponent < b.exponent || (a.exponent == b.exponent && a.significand < b.significand)) std::swap(a, b);
  // One bit of headroom for the carry.
  UInt128 large = a.significand >> 1;
  const std::int64_t distance = static_cast<std::int64_t>(a.exponent) - b.exponent + 1;
  const UInt128 small = distance >= 128 ? 0 : b.significand >> distance;
  large = a.negative == b.negative ? large + small : large - small;
  return normalised(Wide{a.negative, a.exponent + 1, large});
}

Wide negated(Wide w) {
  w.negative = !w.negative;
  return w;
}

Wide divideBySmall(const Wide& a, std::uint32_t k) {
  if (a.significand == 0) return a;
  UInt128 quotient = a.significand / k;
  const UInt128 remainder = a.significand % k;
  const int shift = soft::leadingZeros(quotient);
  quotient = (quotient << shift) | ((remainder << shift) / k);
  return Wide{a.negative, a.exponent - shift, quotient};
}

Wide wideDivide(const Wide& a, const Wide& b) {
  if (a.significand == 0) return a;
  // Restoring division, 128 quotient bits; `carry` is the remainder's 129th bit.
  UInt128 remainder = a.significand;
  UInt128 quotient = 0;
  bool carry = false;
  for (int i = 0; i < 128; ++i) {
    quotient <<= 1;
    if (carry || remainder >= b.significand) {
      remainder -= b.significand;
      quotient |= 1;
    }
    carry = static_cast<bool>(remainder >> 127);
    remainder <<= 1;
  }
  return normalised(Wide{a.negative != b.negative, a.exponent - b.exponent - 127, quotient});
}

// The approximation rounded once; the sticky bit stands for the part
// beyond 128 bits, which truncation has dropped.
SoftExtended rounded(const Wide& w) {
  if (w.significand == 0) return SoftExtended{};
  return SoftExtended::round(w.negative, w.exponent, w.significand, true);
}

// atanh(s) = s + s^3/3 + s^5/5 + ..., for |s| below 0.18.
Wide inverseHyperbolicTangent(const Wide& s) {
  if (s.significand == 0) return s;
  const Wide square = wideMultiply(s, s);
  Wide power = s;
  Wide sum = s;
  for (std::uint32_t k = 3;; k += 2) {
    power = wideMultiply(power, square);
    const Wide term = divideBySmall(power, k);
    if (term.significand == 0 || term.exponent < sum.exponent - 132) break;
    sum = wideAdd(sum, term);
  }
  return sum;
}

// e^r - 1 = r + r^2/2! + r^3/3! + ..., each term to its own precision.
Wide seriesBeyondOne(const Wide& r) {
  Wide sum = r;
  Wide term = r;
  for (std::uint32_t n = 2;; ++n) {
    term = divideBySmall(wideMultiply(term, r), n);
    if (term.significand == 0 || term.exponent < sum.exponent - 132) break;
    sum = wideAdd(sum, term);
  }
  return sum;
}

// 1 + e for |e| below 2^-11, rounded once: e's bits below 2^-127 are not
// lost but become the sticky bit (or a borrow when e is negative), so that
// results next to a midpoint round the right way.
SoftExtended onePlus(const Wide& e) {
  const UInt128 one = static_cast<UInt128>(1) << 127;
  if (e.significand == 0) return SoftExtended{1};
  const std::int64_t distance = -(static_cast<std::int64_t>(e.exponent) + 127);
  const UInt128 aligned = distance >= 128 ? 0 : e.significand >> distance;
  const bool lost = distance >= 128 || (e.significand << (128 - distance)) != 0;
  if (!e.negative) return SoftExtended::round(false, -127, one + aligned, lost);
  return SoftExtended::round(false, -127, one - aligned - (lost ? 1 : 0), lost);
}

const Wide& ln2() {
  static const Wide value = [] {
    Wide w = inverseHyperbolicTangent(divideBySmall(wideOfInteger(1), 3));  // ln 2 = 2 atanh(1/3)
    ++w.exponent;
    return w;
  }();
  return value;
}

}  // namespace

#if LDBL_MANT_DIG == 64
SoftExtended::SoftExtended(long double x) {
  std::memcpy(&significand_, &x, sizeof significand_);
  std::memcpy(&signExponent_, reinterpret_cast<const char*>(&x) + sizeof significand_, sizeof signExponent_);
}

SoftExtended::operator long double() const {
  long double x = 0;
  std::memcpy(&x, &significand_, sizeof significand_);
  std::memcpy(reinterpret_cast<char*>(&x) + sizeof significand_, &signExponent_, sizeof signExponent_);
  return x;
}
#endif

SoftExtended::operator double() const {
  const Unpacked u = unpack();
  switch (u.kind) {
    case Kind::zero:
      return u.negative ? -0.0 : 0.0;
    case Kind::infinite:
      return u.negative ? -HUGE_VAL : HUGE_VAL;
    case Kind::nan:
      return NAN;
    case Kind::finite:
      break;
  }
  const double magnitude = std::ldexp(static_cast<double>(u.significand), u.exponent);
  return u.negative ? -magnitude : magnitude;
}

namespace {

// significand x k for k from 2 on (below 2^32) as high x 2^64 + low, shifted
// up so that high's top bit is set; the shift is returned. The product is
// below 2^96 in two 32 x 32-bit halves: high (below 2^32, and not 0) x 2^64
// + low before the shift.
[[gnu::always_inline]] inline int productWords(std::uint64_t significand, std::uint32_t k, std::uint64_t& high,
                                               std::uint64_t& low) {
  constexpr std::uint64_t half = 0xFFFF'FFFFULL;
  const std::uint64_t lowHalf = (significand & half) * k;
  const std::uint64_t upper = (significand >> 32) * k + (lowHalf >> 32);
  high = upper >> 32;
  low = (upper << 32) | (lowHalf & half);
  const int shift = std::countl_zero(high);  // 32 to 63
  high = (high << shift) | (low >> (64 - shift));
  low <<= shift;
  return shift;
}

// significand x 2^32 / k for k from 1 on (below 2^31) the same way, and
// whether a remainder is left: quotient + remainder / k, where the quotient
// has more than 64 bits (significand >= 2^63), so that the bits kept and the
// rounding bit are exact, and the remainder is the sticky bit.
[[gnu::always_inline]] inline int quotientWords(std::uint64_t significand, std::uint32_t k, std::uint64_t& high,
                                                std::uint64_t& low, bool& sticky) {
  const std::uint64_t first = significand / k;  // at least 2^32
  const std::uint64_t rest = (significand - first * k) << 32;
  const std::uint64_t second = rest / k;  // below 2^32
  sticky = rest != second * k;
  high = first >> 32;
  low = (first << 32) | second;
  const int shift = std::countl_zero(high);  // 33 to 63
  high = (high << shift) | (low >> (64 - shift));
  low <<= shift;
  return shift;
}

// The bodies of timesWhole and dividedByWhole, also the steps of
// timesRatios where a value is not normal.
[[gnu::always_inline]] inline SoftExtended productWithWhole(SoftExtended x, std::uint32_t k) {
  const Unpacked u = x.unpack();
  if (u.kind != Kind::finite || k < 2) return x * SoftExtended(k);
  std::uint64_t high, low;
  const int shift = productWords(u.significand, k, high, low);
  return SoftExtended::roundWords(u.negative, u.exponent - shift, high, low, false);
}

[[gnu::always_inline]] inline SoftExtended quotientByWhole(SoftExtended x, std::uint32_t k) {
  const Unpacked u = x.unpack();
  if (u.kind != Kind::finite || k < 2 || k >= 1U << 31) return x / SoftExtended(k);
  std::uint64_t high, low;
  bool sticky;
  const int shift = quotientWords(u.significand, k, high, low, sticky);
  return SoftExtended::roundWords(u.negative, u.exponent - 32 - shift, high, low, sticky);
}

// A normal value between the steps of timesRatios: significand (top bit
// set) x 2^exponent.
struct NormalValue {
  bool negative;
  std::int32_t exponent;
  std::uint64_t significand;
};

// (high x 2^64 + low) x 2^exponent, high's top bit set, rounded as
// roundWords does it where the result is normal; without branches.
[[gnu::always_inline]] inline NormalValue roundedInRange(bool negative, std::int32_t exponent, std::uint64_t high,
                                                         std::uint64_t low, bool sticky) {
  const std::uint64_t up = (low >> 63) & (static_cast<std::uint64_t>((low << 1) != 0 || sticky) | (high & 1));
  const std::uint64_t kept = high + up;
  const bool carry = kept == 0;  // carried out of 64 bits
  return {negative, exponent + 64 + carry, carry ? soft::integerBit : kept};
}

// The same where the result may not be normal: false for those, which
// roundWords passes on to round (subnormal and infinite results).
[[gnu::always_inline]] inline bool roundedNormal(NormalValue& v, std::int32_t exponent, std::uint64_t high,
                                                 std::uint64_t low, bool sticky) {
  const std::int32_t field = exponent + 127 + soft::bias;
  if (field <= 0 || field >= soft::maxField) return false;
  const NormalValue r = roundedInRange(v.negative, exponent, high, low, sticky);
  if (r.exponent + 63 + soft::bias >= soft::maxField) return false;
  v = r;
  return true;
}

// The rest of a run of ratios, one operation at a time.
SoftExtended ratiosByStep(SoftExtended x, std::uint32_t m, std::uint32_t j, std::uint32_t last) {
  for (;; ++j) {
    x = quotientByWhole(productWithWhole(x, m + j), j);
    if (j == last) return x;  // last may be the largest 32-bit number
  }
}

SoftExtended packed(const NormalValue& v) {
  return SoftExtended::fromBits(static_cast<std::uint16_t>((v.negative ? 0x8000 : 0) | (v.exponent + 63 + soft::bias)),
                                v.significand);
}

}  // namespace

SoftExtended SoftExtended::timesWhole(SoftExtended x, std::uint32_t k) { return productWithWhole(x, k); }

SoftExtended SoftExtended::dividedByWhole(SoftExtended x, std::uint32_t k) { return quotientByWhole(x, k); }

SoftExtended SoftExtended::timesRatios(SoftExtended x, std::uint32_t m, std::uint32_t first, std::uint32_t last) {
  // While the operand and the results are normal, as they are in the
  // binomial term, the steps keep the value taken apart from one operation
  // to the next: the same roundings as productWithWhole and quotientByWhole,
  // without packing and unpacking the value and testing its kind each time.
  // A factor m + j of 1 (x * 1 / 1), a divisor from 2^31 on and a result
  // that is not normal take the operations one by one.
  const int field = x.signExponent_ & soft::maxField;
  if (m + first < 2 || field == 0 || field == soft::maxField || !(x.significand_ & soft::integerBit))
    return ratiosByStep(x, m, first, last);
  NormalValue v{static_cast<bool>(x.signExponent_ >> 15), field - soft::bias - 63, x.significand_};
  std::uint64_t high, low;
  bool sticky;
  // The product grows the value by less than 2^32 (rounded, to 2^32 at
  // most), its exponent field by 33 at most, and the quotient is not larger
  // than the product: s steps from a field f stay below f + 33 s. Nor does
  // a step make the value smaller: the quotient of the rounded product is
  // at least the value (for a significand of 2^63 the product is exact;
  // for a larger one its rounding error is too small to take it below
  // 2^63). A short enough run stays normal throughout, and its steps round
  // without range tests.
  if (last < 1U << 31 && last - first < 64 && field + 33 * (last - first + 1) < soft::maxField) {
    for (std::uint32_t j = first;; ++j) {
      int shift = productWords(v.significand, m + j, high, low);
      const NormalValue product = roundedInRange(v.negative, v.exponent - shift, high, low, false);
      shift = quotientWords(product.significand, j, high, low, sticky);
      v = roundedInRange(v.negative, product.exponent - 32 - shift, high, low, sticky);
      if (j == last) return packed(v);
    }
  }
  std::uint32_t j = first;
  for (; j < 1U << 31; ++j) {
    NormalValue product = v;
    int shift = productWords(v.significand, m + j, high, low);
    if (!roundedNormal(product, v.exponent - shift, high, low, false)) return ratiosByStep(packed(v), m, j, last);
    NormalValue quotient = product;
    shift = quotientWords(product.significand, j, high, low, sticky);
    if (!roundedNormal(quotient, product.exponent - 32 - shift, high, low, sticky)) {
      const SoftExtended q = quotientByWhole(packed(product), j);
      return j == last ? q : ratiosByStep(q, m, j + 1, last);
    }
    v = quotient;
    if (j == last) return packed(v);
  }
  return ratiosByStep(packed(v), m, j, last);
}

SoftExtended SoftExtended::squareRoot() const {
  const Unpacked u = unpack();
  if (u.kind == Kind::nan || (u.negative && u.kind != Kind::zero)) return nan();
  if (u.kind != Kind::finite) return *this;
  // n = significand x 2^k with an even exponent, n in [2^126, 2^128).
  std::int32_t exponent = u.exponent - 64;
  UInt128 n = static_cast<UInt128>(u.significand) << 64;
  if (exponent % 2 != 0) {
    n >>= 1;
    ++exponent;
  }
  // Integer square root digit by digit: root = floor(sqrt(n)), rest = n - root^2.
  UInt128 rest = n;
  UInt128 root = 0;
  for (UInt128 bit = static_cast<UInt128>(1) << 126; bit != 0; bit >>= 2) {
    if (rest >= root + bit) {
      rest -= root + bit;
      root = (root >> 1) + bit;
    } else {
      root >>= 1;
    }
  }
  // sqrt(n) >= root + 1/2 exactly when rest > root; it is never equal.
  const UInt128 significand = (root << 2) | (rest > root ? 2 : 0) | (rest != 0 ? 1 : 0);
  return round(false, exponent / 2 - 2, significand, false);
}

namespace {

// The integer nearest to the value (ties to even) or toward zero.
SoftExtended toInteger(SoftExtended x, bool nearest) {
  const Unpacked u = x.unpack();
  if (u.kind != Kind::finite || u.exponent >= 0) return x;
  const int shift = -u.exponent;
  const UInt128 m = u.significand;
  UInt128 kept = shift >= 128 ? 0 : m >> shift;
  if (nearest && shift <= 65) {
    const UInt128 half = static_cast<UInt128>(1) << (shift - 1);
    const UInt128 rest = m & ((static_cast<UInt128>(1) << shift) - 1);
    if (rest > half || (rest == half && (kept & 1))) ++kept;
  }
  if (kept == 0) return SoftExtended::fromBits(u.negative ? 0x8000 : 0, 0);
  return SoftExtended::round(u.negative, 0, kept, false);
}

}  // namespace

SoftExtended SoftExtended::nearestInteger() const { return toInteger(*this, true); }
SoftExtended SoftExtended::integerPart() const { return toInteger(*this, false); }

SoftExtended SoftExtended::log() const {
  const Unpacked u = unpack();
  if (u.kind == Kind::nan || (u.negative && u.kind != Kind::zero)) return nan();
  if (u.kind == Kind::zero) return infinity(true);
  if (u.kind == Kind::infinite) return *this;
  // x = f x 2^e with f in [1/sqrt 2, sqrt 2]; ln f = 2 atanh((f-1)/(f+1)),
  // numerator and denominator exact as integers.
  std::int64_t e = u.exponent + 63;
  UInt128 one = static_cast<UInt128>(1) << 63;
  if (u.significand > 0xB504'F333'F9DE'6484ULL) {
    one <<= 1;
    ++e;
  }
  const UInt128 m = u.significand;
  const Wide numerator = m >= one ? wideOf(false, m - one) : wideOf(true, one - m);
  Wide lnF = inverseHyperbolicTangent(wideDivide(numerator, wideOf(false, m + one)));
  if (lnF.significand != 0) ++lnF.exponent;
  return rounded(wideAdd(wideMultiply(ln2(), wideOfInteger(e)), lnF));
}

SoftExtended SoftExtended::exp() const {
  const Unpacked u = unpack();
  if (u.kind == Kind::nan) return nan();
  if (u.kind == Kind::infinite) return u.negative ? SoftExtended{} : *this;
  if (u.kind == Kind::zero) return SoftExtended{1};
  const auto approximate = static_cast<double>(*this);
  if (approximate > 11400) return infinity(false);
  if (approximate < -11500) return SoftExtended{};
  // Below 2^-66 the result rounds to 1 on both sides.
  if (u.exponent + 64 < -66) return SoftExtended{1};
  // x = k ln 2 + r, |r| <= about ln 2 / 2; e^r from its series at r / 2^h
  // below 2^-11, squared h times. Each squaring doubles the error, so small
  // r (near a power of two, where ties are closest) is not halved at all.
  const auto k = static_cast<std::int64_t>(std::nearbyint(approximate * 1.4426950408889634));
  Wide r = wideAdd(wideOf(u), negated(wideMultiply(ln2(), wideOfInteger(k))));
  const int halvings = r.significand == 0 ? 0 : std::clamp(r.exponent + 127 + 11, 0, 12);
  r.exponent -= halvings;
  if (k == 0 && halvings == 0) return onePlus(seriesBeyondOne(r));
  Wide sum = wideOfInteger(1);
  Wide term = sum;
  for (std::uint32_t n = 1; r.significand != 0; ++n) {
    term = divideBySmall(wideMultiply(term, r), n);
    if (term.significand == 0 || term.exponent < -128 - 136) break;
    sum = wideAdd(sum, term);
  }
  for (int i = 0; i < halvings; ++i) sum = wideMultiply(sum, sum);
  sum.exponent += static_cast<std::int32_t>(k);
  return rounded(sum);
}

SoftExtended SoftExtended::fromDecimal(std::string_view text) {
  const ScannedDecimal d = scanDecimal(text);
  switch (d.range) {
    case ScannedDecimal::Range::zero:
    case ScannedDecimal::Range::tiny:
      return zero(d.negative);
    case ScannedDecimal::Range::huge:
      return infinity(d.negative);
    case ScannedDecimal::Range::inside:
      break;
  }
  return round(d.negative, static_cast<std::int32_t>(d.exponent), d.top, d.sticky);
}

void SoftExtended::decimalDigits(int significant, std::string& digits, int& exponent10) const {
  const Unpacked u = unpack();
  if (u.kind != Kind::finite) {
    digits.assign(1, '0');
    exponent10 = 1;
    return;
  }
  // value = n x 10^decimalExponent exactly: m x 2^e, or m x 5^-e x 10^e.
  big::Natural n = big::fromInteger(u.significand);
  int decimalExponent = 0;
  if (u.exponent >= 0) {
    big::shiftLeft(n, u.exponent);
  } else {
    big::multiplyByPower(n, 5, -u.exponent);
    decimalExponent = u.exponent;
  }
  std::string all = big::decimalString(n);
  exponent10 = static_cast<int>(all.size()) + decimalExponent;
  const auto keep = static_cast<std::size_t>(significant);
  if (all.size() <= keep) {
    all.resize(keep, '0');
    digits = all;
    return;
  }
  digits = all.substr(0, keep);
  const char next = all[keep];
  const bool beyond = all.find_first_not_of('0', keep + 1) != std::string::npos;
  const bool up = next > '5' || (next == '5' && (beyond || ((digits.back() - '0') % 2 == 1)));
  if (up) {
    std::size_t i = keep;
    while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
    if (i == 0) {
      digits[0] = '1';  // all nines: 10...0, one place higher
      ++exponent10;
    } else {
      ++digits[i - 1];
    }
  }
}

}  // namespace common
