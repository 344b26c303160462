#include <cfloat>
#include <cmath>
#include <optional>
#include <vector>

#include "common/csv_writer.h"
#include "common/text.h"

namespace common {
namespace {

// The digits of most values found with 113 bits instead of the exact
// conversion (printf's, or the software real's big numbers), which for a
// value near 1E-4000 works through some thousand-digit numbers (a complete
// CSV of n = 65534 is full of them). Every extended real is exact in 113
// bits, with the same exponent range.
#if STATS_HARDWARE_EXTENDED && defined(__SIZEOF_FLOAT128__)
#define STATS_QUICK_DIGITS 1
using Wide = __float128;
#elif !STATS_HARDWARE_EXTENDED && LDBL_MANT_DIG == 113
// The compiler's long double is binary128 (WebAssembly): in software too,
// but a few of its operations for a value against the exact conversion's
// thousands.
#define STATS_QUICK_DIGITS 1
using Wide = long double;
#else
#define STATS_QUICK_DIGITS 0
#endif

#if STATS_QUICK_DIGITS

// 10^k for k = 0..4900 in 113 bits, each from the one before: one rounding
// a step, so a relative error below 4900 * 2^-113 < 5E-31. 10^4900 stays
// below the largest value of the format.
constexpr int largestPower = 4900;
const std::vector<Wide>& powersOfTen() {
  static const std::vector<Wide> table = [] {
    std::vector<Wide> t(largestPower + 1);
    t[0] = 1;
    for (std::size_t k = 1; k < t.size(); ++k) t[k] = t[k - 1] * 10;
    return t;
  }();
  return table;
}

// x * 10^k, for any k the extended range needs, in at most two steps.
Wide timesPowerOfTen(Wide x, int k) {
  const std::vector<Wide>& t = powersOfTen();
  for (; k > largestPower; k -= largestPower) x = x * t[largestPower];
  for (; k < -largestPower; k += largestPower) x = x / t[largestPower];
  return k >= 0 ? x * t[static_cast<std::size_t>(k)] : x / t[static_cast<std::size_t>(-k)];
}

// The digits of a positive normal `value` rounded to `significant` (at
// most 17) digits, as printf rounds them, where 113 bits decide them: the
// scaled value carries an error below 1E-12 of its last unit, so only one
// within that of a half is left to the exact conversion (empty result).
std::optional<DecimalDigits> digitsBy113Bits(long double value, int significant) {
  if (!(value >= LDBL_MIN && value <= LDBL_MAX) || significant < 1 || significant > 17) return std::nullopt;
  const std::vector<Wide>& t = powersOfTen();
  int binaryExponent = 0;
  std::frexp(value, &binaryExponent);
  // floor(log10(value)), or one less.
  int power = static_cast<int>(std::floor((binaryExponent - 1) * 0.30102999566398119521L));
  Wide scaled = timesPowerOfTen(static_cast<Wide>(value), significant - 1 - power);
  if (scaled < t[static_cast<std::size_t>(significant - 1)]) {
    scaled = scaled * 10;
    --power;
  } else if (scaled >= t[static_cast<std::size_t>(significant)]) {
    scaled = scaled / 10;
    ++power;
  }
  auto whole = static_cast<unsigned long long>(scaled);
  const Wide fraction = scaled - static_cast<Wide>(whole);
  constexpr Wide margin = 1e-12;
  if (fraction > Wide(0.5) - margin && fraction < Wide(0.5) + margin) return std::nullopt;
  if (fraction > Wide(0.5)) ++whole;
  if (static_cast<Wide>(whole) == t[static_cast<std::size_t>(significant)]) {
    whole /= 10;
    ++power;
  }
  DecimalDigits d;
  d.digits = std::to_string(whole);
  d.exponent10 = power + 1;
  return d;
}
#endif

}  // namespace

std::string quickSignificantDigits(Extended value, int significant, char decimalMark) {
#if STATS_QUICK_DIGITS
  if (auto d = digitsBy113Bits(static_cast<long double>(value < 0 ? -value : value), significant)) {
    d->negative = value < 0;
    return significantDigitsOf(*d, false, significant, decimalMark);
  }
#endif
  return significantDigits(value, significant, decimalMark);
}


}  // namespace common
