// Arithmetic on the extended real: the x87 80-bit format (64-bit
// significand, 15-bit exponent). The binomial tables need its range: values
// down to e^-1415 and running products up to about 2^16082. Where the
// compiler's long double is that format, the hardware computes; elsewhere
// (WebAssembly) the same format in software, with the same results. The
// logarithm and the exponential are the software's correctly rounded ones
// in both builds: the C library's are not, and the near/far choice of the
// binomial table must come out the same in the terminal and in the page.
#pragma once

#include <cfloat>
#include <cstdint>
#include <string_view>

#if LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384
#define STATS_HARDWARE_EXTENDED 1
namespace common {
using Extended = long double;
}
#else
#define STATS_HARDWARE_EXTENDED 0
#include "soft_extended.h"
namespace common {
using Extended = SoftExtended;
}
namespace std {
// |x| as the programs write it for the hardware type.
inline common::SoftExtended fabs(common::SoftExtended x) { return x.abs(); }
}  // namespace std
#endif

namespace common {

// The extended real nearest to a decimal number (syntax checked by the
// caller); infinity beyond the range.
Extended decimalToExtended(std::string_view text);
bool isFiniteReal(Extended x);

// Nearest 32-bit integer, an exact half to the even neighbour; beyond 32
// bits is runtime error 207.
std::int32_t roundToInteger(Extended x);
// 207 for a negative argument.
Extended squareRoot(Extended x);
// Correctly rounded; 207 for an argument not above 0.
Extended naturalLog(Extended x);
// Correctly rounded; 205 when the result leaves the range, underflow gives
// the nearest value.
Extended exponential(Extended x);

// timesRatios(x, m, first, last): x * (m + j) / j for j = first, ..., last
// (from 1 on, m + last below 2^32), rounded after each operation: plain
// multiplication and division on the hardware type, in software the
// operations for a whole operand, which take fewer steps.
#if STATS_HARDWARE_EXTENDED
inline Extended timesRatios(Extended x, std::uint32_t m, std::uint32_t first, std::uint32_t last) {
  for (std::uint32_t j = first; j <= last; ++j) x = static_cast<Extended>(m + j) * x / static_cast<Extended>(j);
  return x;
}
#else
inline Extended timesRatios(Extended x, std::uint32_t m, std::uint32_t first, std::uint32_t last) {
  return SoftExtended::timesRatios(x, m, first, last);
}
#endif

}  // namespace common

#if !STATS_HARDWARE_EXTENDED
namespace std {
// A power of a positive base as the programs write it for the hardware
// type (the model in a simulation's chart).
inline common::SoftExtended pow(common::SoftExtended base, common::SoftExtended exponent) {
  return common::exponential(exponent * common::naturalLog(base));
}
}  // namespace std
#endif
