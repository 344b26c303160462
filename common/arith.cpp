#include "arith.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "errors.h"
#include "soft_extended.h"

namespace common {

// Unqualified calls: the standard functions for long double, the software
// type's own by argument-dependent lookup.
using std::isfinite;
using std::isinf;
using std::isnan;
using std::nearbyint;
using std::sqrt;

Extended decimalToExtended(std::string_view text) {
#if STATS_HARDWARE_EXTENDED
  return std::strtold(std::string(text).c_str(), nullptr);
#else
  return SoftExtended::fromDecimal(text);
#endif
}

bool isFiniteReal(Extended x) { return isfinite(x); }

std::int32_t roundToInteger(Extended x) {
  const Extended r = nearbyint(x);  // default rounding: halves to even
  if (!(r >= -2147483648.0L && r <= 2147483647.0L))
    throw RuntimeError(errorInvalidOperation, ErrorPlace::roundToInteger);
  return static_cast<std::int32_t>(r);
}

Extended squareRoot(Extended x) {
  if (x < 0 || isnan(x)) throw RuntimeError(errorInvalidOperation, ErrorPlace::squareRoot);
  return sqrt(x);
}

namespace {

// The same value in the software type, and back: exact either way.
SoftExtended toSoftware(Extended x) { return SoftExtended(x); }
Extended fromSoftware(SoftExtended x) { return static_cast<Extended>(x); }

}  // namespace

Extended naturalLog(Extended x) {
  if (!(x > 0)) throw RuntimeError(errorInvalidOperation, ErrorPlace::naturalLog);
  return fromSoftware(toSoftware(x).log());
}

Extended exponential(Extended x) {
  const Extended r = fromSoftware(toSoftware(x).exp());
  if (isinf(r) || isnan(r)) throw RuntimeError(errorOverflow, ErrorPlace::exponential);
  return r;
}

}  // namespace common
