/*
 * Does schoolbook arithmetic on vectors of 32-bit limbs, with 64-bit intermediates carrying
 * between neighbours. Operations that can leave zero limbs at the top end in trim, because
 * bitLength reads the size from the last limb and the loop in decimalString ends only on an empty
 * vector. The larger operations build on multiplyAdd and divideSmall.
 */
#include "big_natural.h"

#include <bit>

namespace common::big {
namespace {

void trim(Natural& a) {
  while (!a.empty() && a.back() == 0) a.pop_back();
}

bool bitAt(const Natural& a, std::int64_t index) {
  return (a[static_cast<std::size_t>(index / 32)] >> (index % 32)) & 1;
}

}  // namespace

Natural fromInteger(std::uint64_t n) {
  Natural a{static_cast<std::uint32_t>(n), static_cast<std::uint32_t>(n >> 32)};
  trim(a);
  return a;
}

void multiplyAdd(Natural& a, std::uint32_t factor, std::uint32_t addend) {
  std::uint64_t carry = addend;
  for (auto& limb : a) {
    // Cannot overflow: (2^32-1)^2 plus a carry of at most 2^32-1 is below 2^64.
    const std::uint64_t v = static_cast<std::uint64_t>(limb) * factor + carry;
    limb = static_cast<std::uint32_t>(v);
    carry = v >> 32;
  }
  if (carry != 0) a.push_back(static_cast<std::uint32_t>(carry));
  trim(a);
}

void multiplyByPower(Natural& a, std::uint32_t base, std::int64_t count) {
  // The largest power of the base in 32 bits, then the rest.
  std::uint32_t chunk = base;
  int perChunk = 1;
  // Base 10 stops at 10^9 with perChunk 9. The base must be at least 2, or this never ends.
  while (static_cast<std::uint64_t>(chunk) * base <= 0xFFFF'FFFFULL) {
    chunk *= base;
    ++perChunk;
  }
  for (; count >= perChunk; count -= perChunk) multiplyAdd(a, chunk, 0);
  for (; count > 0; --count) multiplyAdd(a, base, 0);
}

std::uint32_t divideSmall(Natural& a, std::uint32_t k) {
  std::uint64_t remainder = 0;
  for (std::size_t i = a.size(); i-- > 0;) {
    // The remainder stays below k, so each quotient fits one limb; k must not be 0.
    const std::uint64_t v = (remainder << 32) | a[i];
    a[i] = static_cast<std::uint32_t>(v / k);
    remainder = v % k;
  }
  trim(a);
  return static_cast<std::uint32_t>(remainder);
}

void shiftLeft(Natural& a, std::int64_t bits) {
  if (a.empty() || bits <= 0) return;
  const auto limbs = static_cast<std::size_t>(bits / 32);
  const auto rest = static_cast<int>(bits % 32);
  a.insert(a.begin(), limbs, 0);
  // A whole-limb shift must skip this, since shifting a 32-bit value by 32 is undefined.
  if (rest != 0) {
    std::uint32_t carry = 0;
    for (std::size_t i = limbs; i < a.size(); ++i) {
      const std::uint32_t v = a[i];
      a[i] = (v << rest) | carry;
      carry = v >> (32 - rest);
    }
    if (carry != 0) a.push_back(carry);
  }
}

std::int64_t bitLength(const Natural& a) {
  if (a.empty()) return 0;
  return static_cast<std::int64_t>(a.size() - 1) * 32 + (32 - std::countl_zero(a.back()));
}

UInt128 topBits(const Natural& a, std::int64_t& shift, bool& sticky) {
  const std::int64_t length = bitLength(a);
  shift = length > 128 ? length - 128 : 0;
  UInt128 top = 0;
  for (std::int64_t bit = length - 1; bit >= shift; --bit) top = (top << 1) | (bitAt(a, bit) ? 1 : 0);
  sticky = false;
  // For length 200, shift is 72: limbs 0 and 1 are tested whole, then bits 64 to 71 singly.
  const auto wholeLimbs = static_cast<std::size_t>(shift / 32);
  for (std::size_t i = 0; i < wholeLimbs && !sticky; ++i) sticky = a[i] != 0;
  for (std::int64_t bit = static_cast<std::int64_t>(wholeLimbs) * 32; bit < shift && !sticky; ++bit)
    sticky = bitAt(a, bit);
  return top;
}

std::string decimalString(Natural a) {
  std::string reversed;
  while (!a.empty()) {
    std::uint32_t chunk = divideSmall(a, 1'000'000'000);
    // Always nine digits, so zeros inside the number survive: 1000000005 yields chunks 5 and 1.
    for (int i = 0; i < 9; ++i) {
      reversed.push_back(static_cast<char>('0' + chunk % 10));
      chunk /= 10;
    }
  }
  while (!reversed.empty() && reversed.back() == '0') reversed.pop_back();
  return {reversed.rbegin(), reversed.rend()};
}

}  // namespace common::big
