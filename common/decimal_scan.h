// The one exact decimal-to-binary scanner of the software reals: a decimal
// number taken to its top 128 bits, their power of two and a sticky bit,
// in time linear in its length. Each real rounds and packs the result in
// its own way.
#pragma once

#include <cstdint>
#include <string_view>

#include "big_natural.h"

namespace common {

struct ScannedDecimal {
  // zero: no nonzero digit; huge: 10^4934 or more, tiny: below 10^-4954,
  // both beyond every format's range (top, exponent and sticky not set).
  enum class Range { zero, inside, huge, tiny };
  Range range = Range::zero;
  bool negative = false;
  // Inside: value = (top + f) x 2^exponent with 0 <= f < 1, the top bit
  // of `top` set; sticky says whether f > 0.
  UInt128 top = 0;
  std::int64_t exponent = 0;
  bool sticky = false;
};

// Optional sign, digits, optional "." and fraction, optional "E"/"e" and
// signed exponent (syntax checked by the caller); the first other
// character ends it.
ScannedDecimal scanDecimal(std::string_view text);

}  // namespace common
