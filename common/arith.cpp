#include "arith.h"

#include <cmath>

#include "errors.h"

namespace common {

std::int32_t roundToInteger(Extended x) {
  const Extended r = std::nearbyintl(x);  // default rounding: halves to even
  if (!(r >= -2147483648.0L && r <= 2147483647.0L))
    throw RuntimeError(errorInvalidOperation, ErrorPlace::roundToInteger);
  return static_cast<std::int32_t>(r);
}

Extended integerPart(Extended x) { return std::truncl(x); }

Extended squareRoot(Extended x) {
  if (x < 0 || std::isnan(x)) throw RuntimeError(errorInvalidOperation, ErrorPlace::squareRoot);
  return std::sqrt(x);
}

Extended naturalLog(Extended x) {
  if (!(x > 0)) throw RuntimeError(errorInvalidOperation, ErrorPlace::naturalLog);
  return std::log(x);
}

Extended exponential(Extended x) {
  const Extended r = std::exp(x);
  if (std::isinf(r) || std::isnan(r)) throw RuntimeError(errorOverflow, ErrorPlace::exponential);
  return r;
}

Extended divide(Extended a, Extended b) {
  if (b == 0) throw RuntimeError(errorDivisionByZero, ErrorPlace::realArithmetic);
  return checkRange(a / b);
}

Extended checkRange(Extended x) {
  if (!std::isfinite(x)) throw RuntimeError(errorOverflow, ErrorPlace::realArithmetic);
  return x;
}

}  // namespace common
