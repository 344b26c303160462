// The rejection region of the command line's test against a reference in
// 113 bits, and the tails it rests on.
#include "common/binomial_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "common/testing/binomial_reference.h"

namespace common {
namespace {

#ifdef BINOMIAL_REFERENCE_AVAILABLE
using testing::ExpectedRegion;
using testing::Reference;
using testing::reference;
using testing::referenceRegion;
using testing::Wide;
#endif

// Levels and probabilities start as decimal text, so they reach extended precision without passing
// through a double.
Extended decimal(const char* text) { return decimalToExtended(text); }

// Each row is checked twice: against the region derived from the reference and, where the table
// states critical values, against those too. The second check does not depend on the reference
// being right.
TEST(RejectionRegion, MatchesTheReferenceOnATableOfTests) {
#ifndef BINOMIAL_REFERENCE_AVAILABLE
  GTEST_SKIP() << "no 113-bit reference on this platform";
#else
  struct Case {
    int n;
    const char* p;
    TestSide side;
    const char* alpha;
    // Where the region is known exactly (the level at a tail probability,
    // or an empty side): its critical values, -1 for an empty side.
    std::optional<int> lower, upper;
  };
  // Some rows by hand: for n = 4, P(X >= 4) = 1/16 = 0.0625. For n = 10, P(X >= 9) = 11/1024 =
  // 0.0107421875, so a level smaller by one in the last digit moves the critical value to 10. A
  // two-sided test gives each side half the level: 0.021484375 halves to 11/1024 and yields 1 and
  // 9, and 0.4 halves to 0.2, below both 0.75 and 0.25, so n = 1 has no region.
  const Case cases[] = {
      // The level exactly at a tail probability: that k belongs to the region.
      {4, "0.5", TestSide::right, "0.0625", std::nullopt, 4},
      {4, "0.5", TestSide::left, "0.0625", 0, std::nullopt},
      {10, "0.5", TestSide::right, "0.0107421875", std::nullopt, 9},
      {10, "0.5", TestSide::right, "0.0107421874", std::nullopt, 10},
      {10, "0.5", TestSide::twoSided, "0.021484375", 1, 9},
      {1, "0.25", TestSide::right, "0.25", std::nullopt, 1},
      {1, "0.25", TestSide::left, "0.75", 0, std::nullopt},
      // n = 1 with both sides empty.
      {1, "0.25", TestSide::twoSided, "0.4", -1, -1},
      // p near 0 and 1: one side of a two-sided test empty.
      {100, "0.000001", TestSide::twoSided, "0.05", -1, 1},
      {100, "0.999999", TestSide::twoSided, "0.05", 99, -1},
      {100, "0.000001", TestSide::left, "0.05", -1, std::nullopt},
      {65534, "0.0000001", TestSide::right, "0.001", std::nullopt, std::nullopt},
      // The lesson's test and others without a known answer.
      {50, "0.5", TestSide::right, "0.05", std::nullopt, 32},
      {50, "0.5", TestSide::twoSided, "0.05", std::nullopt, std::nullopt},
      {20, "0.3", TestSide::left, "0.1", std::nullopt, std::nullopt},
      {250, "0.7", TestSide::twoSided, "0.01", std::nullopt, std::nullopt},
      {200, "0.3", TestSide::left, "1E-30", std::nullopt, std::nullopt},
      {2042, "0.5", TestSide::twoSided, "0.05", std::nullopt, std::nullopt},
      {65534, "0.5", TestSide::right, "0.05", std::nullopt, std::nullopt},
      {65534, "0.001", TestSide::twoSided, "0.01", std::nullopt, std::nullopt},
      {65534, "0.999", TestSide::left, "1E-100", std::nullopt, std::nullopt},
      {65534, "0.5", TestSide::twoSided, "1E-1000", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    const std::string what = std::to_string(c.n) + " " + c.p + " side " + std::to_string(static_cast<int>(c.side)) +
                             " alpha " + c.alpha;
    const Extended p = decimal(c.p), alpha = decimal(c.alpha);
    const RejectionRegion region = rejectionRegion(binomialDistribution(static_cast<std::uint16_t>(c.n), p), c.side, alpha);
    // The reference gets the already converted p, so the rounding of the decimal text is common to
    // both sides and cannot show up as a difference.
    const Reference r = reference(c.n, p);
    const ExpectedRegion expected = referenceRegion(r, c.side, alpha);
    // Widening to int matters for value_or(-1) below: on a std::uint16_t the -1 would turn into
    // 65535.
    const auto asInt = [](const std::optional<std::uint16_t>& k) { return k ? std::optional<int>(*k) : std::nullopt; };
    EXPECT_EQ(asInt(region.lower), expected.lower) << what;
    EXPECT_EQ(asInt(region.upper), expected.upper) << what;
    // A row without a stated value has only been compared with the reference; nullopt in the table
    // means unstated, not empty.
    if (c.lower) {
      EXPECT_EQ(asInt(region.lower).value_or(-1), *c.lower) << what;
    }
    if (c.upper) {
      EXPECT_EQ(asInt(region.upper).value_or(-1), *c.upper) << what;
    }
    // The quotient makes this a relative error. With a level such as 1E-1000 an absolute tolerance
    // would accept any tiny value, and the division has to come before the cast because such tails
    // are 0 as doubles.
    if (region.lower) {
      EXPECT_NEAR(static_cast<double>(region.lowerProbability / static_cast<long double>(r.atMost[*region.lower])), 1.0,
                  1e-12)
          << what;
    }
    if (region.upper) {
      EXPECT_NEAR(static_cast<double>(region.upperProbability / static_cast<long double>(r.atLeast[*region.upper])),
                  1.0, 1e-12)
          << what;
    }
    // Samples about 50 values of k for large n and every k for small n. Without the max the step
    // would be 0 for n below 50 and the loop would not end. The samples can miss the critical
    // values, which the comparisons above cover.
    for (int k = 0; k <= c.n; k += std::max(1, c.n / 50))
      EXPECT_EQ(region.contains(k), (expected.lower && k <= *expected.lower) || (expected.upper && k >= *expected.upper))
          << what << " k = " << k;
  }
#endif
}

// Compares the point probabilities and both tails for every k, from the centre of the distribution
// to far beyond the range: for n = 65534 and p = 0.5 the point at k = 0 is 2^-65534.
TEST(BinomialDistribution, TailsAgreeWithTheReferenceAndVanishBelowTheRange) {
#ifndef BINOMIAL_REFERENCE_AVAILABLE
  GTEST_SKIP() << "no 113-bit reference on this platform";
#else
  constexpr long double leastNormal = 0x1p-16382L;
  // The first element spells out std::pair so that the type of the list can be deduced; the bare
  // braces after it convert to that type.
  for (const auto& [n, text] : {std::pair{20, "0.5"}, {1000, "0.3"}, {65534, "0.5"}, {65534, "0.999"}, {30000, "0.01"}}) {
    const Extended p = decimal(text);
    const BinomialDistribution d = binomialDistribution(static_cast<std::uint16_t>(n), p);
    const Reference r = reference(n, p);
    ASSERT_EQ(d.point.size(), r.point.size());
    for (int k = 0; k <= n; ++k) {
      for (const auto& [value, exact] :
           {std::pair{d.point[k], r.point[k]}, {d.atMost[k], r.atMost[k]}, {d.atLeast[k], r.atLeast[k]}}) {
        const long double wanted = static_cast<long double>(exact);
        // Values from 2^-16381 up must agree to a relative 1e-13, and those under 2^-16383 must be
        // exactly 0, although a long double could still hold some of them as subnormals. The band
        // between is left unchecked, since close to the smallest normal number a small error
        // decides which side a value falls on.
        if (wanted >= 2 * leastNormal) {
          ASSERT_LE(std::fabs(value - wanted), 1e-13L * wanted) << n << " " << text << " k = " << k;
        } else if (wanted < leastNormal / 2) {
          ASSERT_EQ(value, 0) << n << " " << text << " k = " << k;
        }
      }
    }
  }
#endif
}

TEST(RegionLines, NameTheRegionItsProbabilityAndTheCriticalValue) {
  // With n = 20 and p = 0.5, P(X >= 15) = 21700/2^20 = 0.0207 and P(X >= 14) = 0.0577. So 15 is
  // the critical value for 0.05 as well as for the halved 0.025, and by symmetry the lower one is
  // 5.
  const BinomialDistribution d = binomialDistribution(20, decimal("0.5"));
  struct Case {
    TestSide side;
    const char* alpha;
    const char* lines;
  };
  // P(X <= 0) = P(X >= 20) = 2^-20 lies between the levels of the last
  // three.
  const Case cases[] = {
      {TestSide::right, "0.05",
       "Test: rechtsseitig, Signifikanzniveau 0.05\n"
       "Ablehnungsbereich: X >= 15, P(X >= 15) = 0.0207 <= 0.05\n"
       "Kritischer Wert: 15\n"},
      {TestSide::twoSided, "0.05",
       "Test: beidseitig, Signifikanzniveau 0.05 (je Seite 0.0250)\n"
       "Ablehnungsbereich: X <= 5 oder X >= 15, P(X <= 5) = 0.0207 <= 0.0250, P(X >= 15) = 0.0207 <= 0.0250\n"
       "Wahrscheinlichkeit des Ablehnungsbereichs: 0.0414\n"
       "Kritische Werte: 5 und 15\n"},
      {TestSide::left, "0.000001",
       "Test: linksseitig, Signifikanzniveau 0.000001\n"
       "Ablehnungsbereich: X <= 0, P(X <= 0) = 9.537E-07 <= 0.000001\n"
       "Kritischer Wert: 0\n"},
      {TestSide::left, "0.0000009",
       "Test: linksseitig, Signifikanzniveau 0.0000009\n"
       "Ablehnungsbereich: leer, schon P(X <= 0) = 9.537E-07 > 0.0000009\n"
       "Kritischer Wert: keiner\n"},
      {TestSide::twoSided, "0.0000019",
       "Test: beidseitig, Signifikanzniveau 0.0000019 (je Seite 9.500E-07)\n"
       "Ablehnungsbereich: leer, links leer: schon P(X <= 0) = 9.537E-07 > 9.500E-07, rechts leer: schon "
       "P(X >= 20) = 9.537E-07 > 9.500E-07\n"
       "Kritischer Wert: keiner\n"},
  };
  for (const Case& c : cases) {
    // The request carries the level as a number and as its text. The lines repeat the text as
    // written, such as 0.000001, while the computed half level is formatted like a probability,
    // such as 9.500E-07.
    const TestRequest test{c.side, decimal(c.alpha), c.alpha};
    // The region and the request must share side and level, and 20 must be the n of d, because the
    // lines name it when the upper side is empty, as in P(X >= 20).
    EXPECT_EQ(regionLines(rejectionRegion(d, c.side, test.alpha), test, 20), c.lines);
  }
}

}  // namespace
}  // namespace common
