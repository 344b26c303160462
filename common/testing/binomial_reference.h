// The binomial distribution in 113 bits, a reference for the extended
// real's: where the compiler has a 128-bit float and long double is the
// extended real.
#pragma once

#include <algorithm>
#include <optional>
#include <vector>

#include "common/arith.h"
#include "common/binomial_test.h"

#if defined(__SIZEOF_FLOAT128__) && STATS_HARDWARE_EXTENDED
#define BINOMIAL_REFERENCE_AVAILABLE 1

namespace common::testing {

using Wide = __float128;

// P(X = k), P(X <= k), P(X >= k) in 113 bits: the term at the mode as a
// product of the factors of C(n,k) with p and q, multiplied before each
// division, the others by the ratio of neighbours, each tail summed from
// its far end.
struct Reference {
  std::vector<Wide> point, atMost, atLeast;
};

inline Reference reference(int n, long double extendedP) {
  const Wide p = extendedP, q = 1 - p;
  const int mode = std::min(n, static_cast<int>(static_cast<long double>(p) * (n + 1)));
  const int larger = std::max(mode, n - mode), smaller = n - larger;
  Wide term = 1;
  for (int i = 1; i <= smaller; ++i) term = term * (larger + i) / i * p * q;
  for (int j = 0; j < larger - smaller; ++j) term *= mode >= n - mode ? p : q;
  Reference r{std::vector<Wide>(n + 1), std::vector<Wide>(n + 1), std::vector<Wide>(n + 1)};
  r.point[mode] = term;
  for (int k = mode; k < n; ++k) r.point[k + 1] = r.point[k] * (n - k) * p / ((k + 1) * q);
  for (int k = mode; k > 0; --k) r.point[k - 1] = r.point[k] * k * q / ((n - k + 1) * p);
  Wide sum = 0;
  for (int k = 0; k <= n; ++k) r.atMost[k] = sum += r.point[k];
  sum = 0;
  for (int k = n; k >= 0; --k) r.atLeast[k] = sum += r.point[k];
  return r;
}

struct ExpectedRegion {
  std::optional<int> lower, upper;
};

// The region by its definition, on the reference's tails.
inline ExpectedRegion referenceRegion(const Reference& r, common::TestSide side, long double alpha) {
  const Wide level = side == common::TestSide::twoSided ? Wide(alpha) / 2 : Wide(alpha);
  ExpectedRegion region;
  const int n = static_cast<int>(r.point.size()) - 1;
  if (side != common::TestSide::left)
    for (int k = 0; k <= n; ++k)
      if (r.atLeast[k] <= level) {
        region.upper = k;
        break;
      }
  if (side != common::TestSide::right)
    for (int k = n; k >= 0; --k)
      if (r.atMost[k] <= level) {
        region.lower = k;
        break;
      }
  return region;
}

}  // namespace common::testing

#endif
