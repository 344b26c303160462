/*
 * Checks the rounding and the extended-precision functions against fixed results, and the random
 * generator against its own bit stream. Failures of the arithmetic arrive as thrown error codes,
 * which errorCodeOf turns into numbers that can be compared. Several random tests run two
 * generators from one seed in step, so the raw 64 bits of one tell what the other's real draw has
 * to be. Comparisons of long double are mostly exact, and the casts to double beside them only
 * serve the failure messages.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "common/arith.h"
#include "common/errors.h"
#include "common/random.h"

namespace common {
namespace {

// Gives the code of the RuntimeError that f throws, or 0 when it returns normally. An exception of
// another type is not caught here and fails the test itself.
int errorCodeOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const RuntimeError& e) {
    return e.code();
  }
  return 0;
}

TEST(Arithmetic, RoundToIntegerHalvesToEven) {
  // Ties go to the even neighbour, so 2.5 gives 2 but 3.5 gives 4. The last two rows reach the
  // ends of int; the minimum is written as a difference because 2147483648 alone does not fit an
  // int.
  const std::pair<long double, int> cases[] = {{2.5L, 2},
                                               {3.5L, 4},
                                               {-2.5L, -2},
                                               {0.5L, 0},
                                               {1.5L, 2},
                                               {908.03L, 908},
                                               {279.7L, 280},
                                               {-0.4L, 0},
                                               {2147483647.4L, 2147483647},
                                               {-2147483648.0L, -2147483647 - 1}};
  for (auto [x, expected] : cases) EXPECT_EQ(roundToInteger(x), expected) << static_cast<double>(x);
  // The range counts after rounding: 2147483647.5 is a tie whose even neighbour, 2147483648, is
  // one too large, while 2147483647.4 above still fits.
  EXPECT_EQ(errorCodeOf([] { roundToInteger(2147483647.5L); }), 207);
  EXPECT_EQ(errorCodeOf([] { roundToInteger(-2147483649.0L); }), 207);
  EXPECT_EQ(errorCodeOf([] { roundToInteger(NAN); }), 207);
}

TEST(Arithmetic, ErrorsOfTheFunctions) {
  EXPECT_EQ(errorCodeOf([] { naturalLog(0); }), 207);
  EXPECT_EQ(errorCodeOf([] { naturalLog(-1); }), 207);
  // The extended range ends near e^11356, so 12000 overflows and is an error, unlike the underflow
  // below.
  EXPECT_EQ(errorCodeOf([] { exponential(12000); }), 205);
  EXPECT_EQ(errorCodeOf([] { squareRoot(-1); }), 207);
  EXPECT_EQ(exponential(-20000), 0.0L);  // underflow: nearest value
  EXPECT_EQ(squareRoot(2.25L), 1.5L);
}

// Correctly rounded results (from 120-digit arithmetic) where the C
// library's logl and expl are one unit off: q = 1 - p of the binomial
// table's knife-edge cases, and arguments of the near case's q^n.
TEST(Arithmetic, LogarithmAndExponentialAreCorrectlyRounded) {
  const std::pair<long double, long double> logarithms[] = {
      {0x95920a40406b5f06p-64L, -0x8993b04600f8e702p-64L},  // n = 2633
      {0x9042a0a752920a80p-70L, -0x97702918d4559e64p-61L},  // n = 299
      {0xfa112e3b648ca7c9p-64L, -0xc01643596672ff65p-69L},  // n = 60346
  };
  for (auto [x, expected] : logarithms) EXPECT_EQ(naturalLog(x), expected) << static_cast<double>(x);
  const std::pair<long double, long double> exponentials[] = {
      {-0xff2e522311cfd4cfp-57L, 0xf32d3af98fbf32dcp-248L},
      {-0xff2e522311cfd4cfp-55L, 0xd06f02fec503a5e3p-800L},
      {-0xd7c0d9644c22f6d6p-55L, 0xb0fd451f0d135fc5p-686L},
      {-0xb0dffffffffffffep-53L, 0xc034fe985d147898p-2105L},  // just above -1415
  };
  for (auto [x, expected] : exponentials) EXPECT_EQ(exponential(x), expected) << static_cast<double>(x);
}

TEST(Arithmetic, ExtendedRangeHoldsTheNearCase) {
  // q^n for n = 2041, p = 0.5 lies far below the smallest double.
  const Extended b = exponential(2041 * naturalLog(0.5L));
  EXPECT_GT(b, 0.0L);
  // The logarithm is taken before the cast: b itself, about 10^-614, would become 0 as a double.
  EXPECT_NEAR(static_cast<double>(std::log10(b)), -614.4, 0.1);
}

TEST(Random, UniformRealStaysInTheUnitInterval) {
  Random r;
  r.seed(1);
  for (int i = 0; i < 10000; ++i) {
    const long double u = r.uniformReal();
    ASSERT_GE(u, 0.0L);
    ASSERT_LT(u, 1.0L);
  }
}

TEST(Random, UniformRealIsTheBitsTimesTwoToTheMinus64) {
  Random a, b;
  a.seed(12345);
  b.seed(12345);
  int topBitSet = 0;
  for (int i = 0; i < 10000; ++i) {
    // One real draw must use up exactly one next64, or the two streams would drift apart from here
    // on.
    const std::uint64_t bits = b.next64();
    topBitSet += static_cast<int>(bits >> 63);
    ASSERT_EQ(a.uniformReal(), std::ldexp(static_cast<long double>(bits), -64)) << bits;
  }
  // About 5000 of the draws should have bit 63 set. The bound makes sure that values beyond the
  // signed 64-bit range were really compared.
  EXPECT_GT(topBitSet, 4000);
}

// The integer threshold decides every draw as the real comparison does:
// at its boundary (the last bits that succeed and the first that fail) and
// over long random streams, for p at the edges of the extended real.
TEST(Random, ChanceThresholdDecidesAsTheRealComparison) {
  const long double twoToMinus64 = std::ldexp(1.0L, -64);
  const long double values[] = {
      0.5L,
      0.3L,
      0.25L,
      0.01L,
      0.99995L,
      1e-30L,
      std::numeric_limits<long double>::denorm_min(),
      std::numeric_limits<long double>::min(),
      twoToMinus64,
      std::nextafter(twoToMinus64, 0.0L),
      std::nextafter(twoToMinus64, 1.0L),
      3 * twoToMinus64,
      std::ldexp(0x8000'0000'0000'0001ULL * 1.0L, -64),  // needs all 64 bits
      std::nextafter(0.5L, 0.0L),
      std::nextafter(0.5L, 1.0L),
      std::nextafter(1.0L, 0.0L),  // the largest p below 1
  };
  auto real = [](std::uint64_t bits) { return std::ldexp(static_cast<long double>(bits), -64); };
  for (const long double p : values) {
    // The threshold is p * 2^64 rounded up: 0.25 gives 2^62, 3 * 2^-64 gives 3, and the next value
    // above 2^-64 gives 2.
    const std::uint64_t t = Random::chanceThreshold(p);
    // A threshold of 0 would make t - 1 below wrap round to the largest integer.
    ASSERT_GT(t, 0u) << static_cast<double>(p);
    EXPECT_LT(real(t - 1), p) << "the last bits below the threshold succeed, p = " << static_cast<double>(p);
    EXPECT_GE(real(t), p) << "the threshold itself fails, p = " << static_cast<double>(p);
    Random a, b;
    a.seed(static_cast<std::uint64_t>(t));
    b.seed(static_cast<std::uint64_t>(t));
    int successes = 0;
    for (int i = 0; i < 200000; ++i) {
      const bool byReal = a.uniformReal() < p;
      ASSERT_EQ(b.next64() < t, byReal) << "draw " << i << ", p = " << static_cast<double>(p);
      successes += byReal;
    }
    if (p == 0.5L) {
      // The standard deviation of 200000 fair draws is about 224, so 1500 leaves more than six of
      // them.
      EXPECT_NEAR(successes, 100000, 1500);
    }
  }
  EXPECT_EQ(Random::chanceThreshold(0.5L), 0x8000'0000'0000'0000ULL);
  // The largest p below 1 is 1 - 2^-64, which needs the largest 64-bit integer. A p of 1 would
  // need 2^64, which does not fit.
  EXPECT_EQ(Random::chanceThreshold(std::nextafter(1.0L, 0.0L)), ~0ULL);
  EXPECT_EQ(Random::chanceThreshold(std::numeric_limits<long double>::denorm_min()), 1u);
  EXPECT_EQ(Random::chanceThreshold(0.0L), 0u);
}

TEST(Random, TwoSeedingsInOneTickNeverRepeat) {
  Random a;
  std::set<std::uint64_t> firsts;
  for (int i = 0; i < 1000; ++i) {
    a.randomize();
    // The set drops duplicates, so its size falls below 1000 as soon as two calls of randomize
    // lead to the same first draw.
    firsts.insert(a.next64());
  }
  EXPECT_EQ(firsts.size(), 1000u);
}

TEST(Random, ExplicitSeedRepeats) {
  Random a, b;
  a.seed(42);
  b.seed(42);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(a.next64(), b.next64());
}

}  // namespace
}  // namespace common
