// An exact reference for the 6-byte real: unbounded dyadic rationals, and a
// check that a result is the correctly rounded value of an exact quotient
// num / den (nearest 40-bit significand, halves away from zero, zero below
// 2^-128, error 205 above the largest magnitude). It decides by comparing
// distances to the neighbours of the result, not by rounding itself, so it
// shares no arithmetic with the code it checks.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "common/errors.h"
#include "heiltest/six_byte_real.h"

namespace heiltest::reference {

// A natural number of any size, 32-bit limbs, least significant first.
class Big {
 public:
  Big() = default;
  Big(std::uint64_t v) {  // NOLINT: numbers convert
    while (v != 0) {
      limbs.push_back(static_cast<std::uint32_t>(v));
      v >>= 32;
    }
  }
  static Big power(std::uint32_t base, int n) {
    Big r = 1;
    for (int i = 0; i < n; ++i) r = r * Big(base);
    return r;
  }
  bool isZero() const { return limbs.empty(); }

  friend Big operator+(const Big& a, const Big& b) {
    Big r;
    std::uint64_t carry = 0;
    for (std::size_t i = 0; i < std::max(a.limbs.size(), b.limbs.size()) || carry; ++i) {
      const std::uint64_t t = carry + a.at(i) + b.at(i);
      r.limbs.push_back(static_cast<std::uint32_t>(t));
      carry = t >> 32;
    }
    r.trim();
    return r;
  }
  // a - b for a >= b.
  friend Big operator-(const Big& a, const Big& b) {
    Big r;
    std::int64_t borrow = 0;
    for (std::size_t i = 0; i < a.limbs.size(); ++i) {
      std::int64_t t = std::int64_t{a.at(i)} - b.at(i) - borrow;
      borrow = t < 0;
      if (t < 0) t += std::int64_t{1} << 32;
      r.limbs.push_back(static_cast<std::uint32_t>(t));
    }
    r.trim();
    return r;
  }
  friend Big operator*(const Big& a, const Big& b) {
    if (a.isZero() || b.isZero()) return {};
    std::vector<std::uint64_t> acc(a.limbs.size() + b.limbs.size() + 1, 0);
    for (std::size_t i = 0; i < a.limbs.size(); ++i) {
      std::uint64_t carry = 0;
      for (std::size_t j = 0; j < b.limbs.size(); ++j) {
        const std::uint64_t t = acc[i + j] + std::uint64_t{a.limbs[i]} * b.limbs[j] + carry;
        acc[i + j] = t & 0xFFFFFFFFu;
        carry = t >> 32;
      }
      for (std::size_t k = i + b.limbs.size(); carry; ++k) {
        const std::uint64_t t = acc[k] + carry;
        acc[k] = t & 0xFFFFFFFFu;
        carry = t >> 32;
      }
    }
    Big r;
    for (std::uint64_t v : acc) r.limbs.push_back(static_cast<std::uint32_t>(v));
    r.trim();
    return r;
  }
  Big shifted(int bits) const {
    if (isZero()) return {};
    Big r;
    r.limbs.assign(static_cast<std::size_t>(bits / 32), 0);
    std::uint64_t carry = 0;
    for (std::uint32_t limb : limbs) {
      const std::uint64_t t = (std::uint64_t{limb} << (bits % 32)) | carry;
      r.limbs.push_back(static_cast<std::uint32_t>(t));
      carry = t >> 32;
    }
    r.limbs.push_back(static_cast<std::uint32_t>(carry));
    r.trim();
    return r;
  }

  friend int compare(const Big& a, const Big& b) {
    if (a.limbs.size() != b.limbs.size()) return a.limbs.size() < b.limbs.size() ? -1 : 1;
    for (std::size_t i = a.limbs.size(); i-- > 0;)
      if (a.limbs[i] != b.limbs[i]) return a.limbs[i] < b.limbs[i] ? -1 : 1;
    return 0;
  }

 private:
  std::uint32_t at(std::size_t i) const { return i < limbs.size() ? limbs[i] : 0; }
  void trim() {
    while (!limbs.empty() && limbs.back() == 0) limbs.pop_back();
  }
  std::vector<std::uint32_t> limbs;
};

// +-magnitude * 2^exponent.
struct Dyadic {
  bool negative = false;
  Big magnitude;
  int exponent = 0;
};

inline Dyadic exact(const SixByteReal& r) { return {r.isNegative(), r.significand(), r.unitExponent()}; }
inline Dyadic dyadic(bool negative, std::uint64_t magnitude, int exponent) { return {negative, magnitude, exponent}; }

inline Dyadic negate(Dyadic a) {
  a.negative = !a.negative;
  return a;
}

// Both magnitudes over the lower of the two exponents.
inline void align(const Dyadic& a, const Dyadic& b, Big& ma, Big& mb) {
  const int low = std::min(a.exponent, b.exponent);
  ma = a.magnitude.shifted(a.exponent - low);
  mb = b.magnitude.shifted(b.exponent - low);
}

inline int compareMagnitude(const Dyadic& a, const Dyadic& b) {
  Big ma, mb;
  align(a, b, ma, mb);
  return compare(ma, mb);
}

inline Dyadic sum(const Dyadic& a, const Dyadic& b) {
  Big ma, mb;
  align(a, b, ma, mb);
  const int low = std::min(a.exponent, b.exponent);
  if (a.negative == b.negative) return {a.negative, ma + mb, low};
  if (compare(ma, mb) >= 0) return {a.negative, ma - mb, low};
  return {b.negative, mb - ma, low};
}

inline Dyadic product(const Dyadic& a, const Dyadic& b) {
  return {a.negative != b.negative, a.magnitude * b.magnitude, a.exponent + b.exponent};
}

inline Dyadic magnitudeOf(Dyadic a) {
  a.negative = false;
  return a;
}

// The value n / 10^k (k may be negative) as a quotient num / den.
struct Quotient {
  Dyadic num;
  Dyadic den;
};

// What an operation gave: a value or a runtime error code.
struct Outcome {
  SixByteReal value;
  int error = 0;
};

template <class Operation>
Outcome outcomeOf(Operation operation) {
  try {
    return {operation(), 0};
  } catch (const common::RuntimeError& e) {
    return {{}, e.code()};
  }
}

// Empty when `got` is the correctly rounded value of num / den (den > 0),
// else what is wrong.
inline std::string checkRounded(const Dyadic& num, const Dyadic& den, const Outcome& got) {
  // |v| compared with the limit L: |num| against L * den.
  auto compareWithLimit = [&](const Dyadic& limit) { return compareMagnitude(num, product(limit, den)); };
  const Dyadic zeroLimit = dyadic(false, (std::uint64_t{1} << 41) - 1, -169);    // 2^-128 - 2^-169
  const Dyadic overflowLimit = dyadic(false, (std::uint64_t{1} << 41) - 1, 86);  // largest + half a unit
  if (compareWithLimit(overflowLimit) >= 0)
    return got.error == common::errorOverflow ? "" : "expected runtime error 205, got " + std::to_string(got.error);
  if (got.error != 0) return "unexpected runtime error " + std::to_string(got.error);
  if (num.magnitude.isZero() || compareWithLimit(zeroLimit) < 0) return got.value.isZero() ? "" : "expected zero";
  if (got.value.isZero()) return "expected a nonzero value, got zero";
  if (got.value.isNegative() != num.negative) return "wrong sign";
  const std::uint64_t m = got.value.significand();
  const int e = got.value.unitExponent();
  const Dyadic here = dyadic(false, m, e);
  const Dyadic away = dyadic(false, m + 1, e);
  const Dyadic toward = m > SixByteReal::hiddenBit ? dyadic(false, m - 1, e) : dyadic(false, 2 * m - 1, e - 1);
  // Distances to |v|, all multiplied by den.
  auto distance = [&](const Dyadic& candidate) {
    return magnitudeOf(sum(magnitudeOf(num), negate(product(candidate, den))));
  };
  const Dyadic dHere = distance(here);
  if (compareMagnitude(dHere, distance(away)) >= 0) return "the value one unit farther from zero is as near or nearer";
  if (compareMagnitude(dHere, distance(toward)) > 0) return "the value one unit nearer zero is nearer";
  return "";
}

inline std::string checkRounded(const Dyadic& exactValue, const Outcome& got) {
  return checkRounded(exactValue, dyadic(false, 1, 0), got);
}

// The decimal number digits * 10^power10 as num / den.
inline Quotient decimal(bool negative, std::uint64_t digits, int power10) {
  if (power10 >= 0) return {{negative, Big(digits) * Big::power(10, power10), 0}, dyadic(false, 1, 0)};
  return {{negative, Big(digits), 0}, {false, Big::power(10, -power10), 0}};
}

}  // namespace heiltest::reference
