// Natural numbers of any size for the exact decimal conversions: 32-bit
// limbs, least significant first, no leading zero limb (zero is empty).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace common {

__extension__ using UInt128 = unsigned __int128;

namespace big {

using Natural = std::vector<std::uint32_t>;

Natural fromInteger(std::uint64_t n);
void multiplyAdd(Natural& a, std::uint32_t factor, std::uint32_t addend);
// a := a x base^count.
void multiplyByPower(Natural& a, std::uint32_t base, std::int64_t count);
// a := a / k; returns the remainder.
std::uint32_t divideSmall(Natural& a, std::uint32_t k);
// a := a x 2^bits.
void shiftLeft(Natural& a, std::int64_t bits);
std::int64_t bitLength(const Natural& a);
// The top 128 bits of a (all of it when shorter), and whether any bit
// below them is set: a = top x 2^shift + rest.
UInt128 topBits(const Natural& a, std::int64_t& shift, bool& sticky);
// The decimal digits, without leading zeros ("" for zero).
std::string decimalString(Natural a);

}  // namespace big
}  // namespace common
