#include "decimal_scan.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace common {
namespace {

// Numbers in [10^(m-1), 10^m) with m beyond these lie beyond every
// format's range: from 10^4934 above the largest extended real, below
// 10^-4954 under half its smallest.
constexpr std::int64_t hugeMagnitude = 4934;
constexpr std::int64_t tinyMagnitude = -4953;
constexpr std::int64_t exponentLimit = 1'000'000'000'000;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

int leadingZeros(UInt128 x) {
  const auto high = static_cast<std::uint64_t>(x >> 64);
  if (high != 0) return std::countl_zero(high);
  return 64 + std::countl_zero(static_cast<std::uint64_t>(x));
}

// How many significant digits of a number in [10^(m-1), 10^m) decide its
// top 128 bits and sticky bit: all the more are only the sticky bit. The
// top bits change at multiples of the window's last bit 2^s, and
// s >= (m-1) log2 10 - 128. Such a multiple is j x 5^-s x 10^s, so its
// digits end at the place of 10^s (or at units for s >= 0). Truncated to
// the digits from 10^(m-1) down to below that place, a number keeps every
// such multiple on the same side, and only one with more digits equals
// one; a few digits more cover the rounding of s.
std::int64_t digitsThatDecide(std::int64_t m) {
  const auto lowestBit = static_cast<std::int64_t>(std::floor(static_cast<double>(m - 1) * 3.321928094887362)) - 129;
  return m - std::min<std::int64_t>(lowestBit, 0) + 8;
}

}  // namespace

ScannedDecimal scanDecimal(std::string_view text) {
  ScannedDecimal result;
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) result.negative = text[i++] == '-';
  const std::size_t integerBegin = i;
  while (i < text.size() && isDigit(text[i])) ++i;
  const std::size_t integerDigits = i - integerBegin;
  std::size_t fractionBegin = i, fractionDigits = 0;
  if (i < text.size() && text[i] == '.') {
    fractionBegin = ++i;
    while (i < text.size() && isDigit(text[i])) ++i;
    fractionDigits = i - fractionBegin;
  }
  std::int64_t exponent10 = 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t j = i + 1;
    bool negativeExponent = false;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) negativeExponent = text[j++] == '-';
    for (; j < text.size() && isDigit(text[j]); ++j)
      exponent10 = std::min<std::int64_t>(exponent10 * 10 + (text[j] - '0'), exponentLimit);
    if (negativeExponent) exponent10 = -exponent10;
  }
  // The digits of integer part and fraction as one sequence.
  const std::size_t total = integerDigits + fractionDigits;
  auto digit = [&](std::size_t k) {
    return text[k < integerDigits ? integerBegin + k : fractionBegin + (k - integerDigits)];
  };
  std::size_t first = 0;
  while (first < total && digit(first) == '0') ++first;
  if (first == total) return result;
  // The value lies in [10^(m-1), 10^m).
  const std::int64_t m = static_cast<std::int64_t>(integerDigits) - static_cast<std::int64_t>(first) + exponent10;
  if (m > hugeMagnitude) {
    result.range = ScannedDecimal::Range::huge;
    return result;
  }
  if (m < tinyMagnitude) {
    result.range = ScannedDecimal::Range::tiny;
    return result;
  }
  result.range = ScannedDecimal::Range::inside;

  // The deciding digits, nine at a time; the rest only for the sticky bit.
  const std::size_t kept = std::min<std::size_t>(total - first, static_cast<std::size_t>(digitsThatDecide(m)));
  big::Natural digits;
  for (std::size_t k = first; k < first + kept;) {
    std::uint32_t chunk = 0, scale = 1;
    for (const std::size_t end = std::min(first + kept, k + 9); k < end; ++k) {
      chunk = chunk * 10 + static_cast<std::uint32_t>(digit(k) - '0');
      scale *= 10;
    }
    big::multiplyAdd(digits, scale, chunk);
  }
  bool sticky = false;
  for (std::size_t k = first + kept; k < total && !sticky; ++k) sticky = digit(k) != '0';

  // value = digits x 10^power (and the dropped digits).
  const std::int64_t power = m - static_cast<std::int64_t>(kept);
  std::int64_t shift = 0;
  bool lower = false;
  if (power >= 0) {
    big::multiplyByPower(digits, 10, power);
    result.top = big::topBits(digits, shift, lower);
    result.exponent = shift;
  } else {
    // digits / 10^k = digits / 5^k x 2^-k: scaled up by 2^s so that the
    // quotient has well over 128 bits, divided exactly by powers of five
    // (floor of floors is the floor), remainders sticky.
    const std::int64_t k = -power;
    const std::int64_t s = std::max<std::int64_t>(0, 136 + k * 2322 / 1000 + 2 - big::bitLength(digits));
    big::shiftLeft(digits, s);
    std::int64_t count = k;
    for (; count >= 13; count -= 13) sticky = big::divideSmall(digits, 1'220'703'125) != 0 || sticky;  // 5^13
    std::uint32_t rest = 1;
    for (; count > 0; --count) rest *= 5;
    if (rest > 1) sticky = big::divideSmall(digits, rest) != 0 || sticky;
    result.top = big::topBits(digits, shift, lower);
    result.exponent = shift - s - k;
  }
  // Fewer than 128 bits only when exact: shifted up to the top bit.
  const int leading = leadingZeros(result.top);
  result.top <<= leading;
  result.exponent -= leading;
  result.sticky = sticky || lower;
  return result;
}

}  // namespace common
