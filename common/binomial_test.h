// The binomial test of the command line (--test, --alpha): the distribution
// of X ~ B(n, p) for every k in the extended real, and the rejection region
// of a test of H0: p = P at the level alpha, as a textbook defines it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/arguments.h"
#include "common/arith.h"

namespace common {

// C(n,k) * p^k * (1-p)^(n-k), for k <= n and 0 < p < 1, as one product
// that stays in the extended range.
Extended binomialTerm(std::uint16_t n, std::uint16_t k, Extended p);

// Indexed by k = 0..n: P(X = k), P(X <= k) summed from k = 0 upwards and
// P(X >= k) summed from k = n downwards. A value below the extended range's
// least normal value is 0.
struct BinomialDistribution {
  std::vector<Extended> point, atMost, atLeast;
};
BinomialDistribution binomialDistribution(std::uint16_t n, Extended p);

enum class TestSide : std::uint8_t { right, left, twoSided };

// Right-sided: X >= the smallest k with P(X >= k) <= alpha; left-sided:
// X <= the largest k with P(X <= k) <= alpha; two-sided: both with
// alpha / 2. A side without such a k is empty.
struct RejectionRegion {
  TestSide side = TestSide::right;
  std::optional<std::uint16_t> lower, upper;  // the critical values
  Extended lowerProbability = 0;              // P(X <= lower), 0 without it
  Extended upperProbability = 0;              // P(X >= upper), 0 without it
  // P(X <= 0) and P(X >= n): above the level where a side is empty.
  Extended lowestTail = 0, highestTail = 0;
  bool contains(std::int32_t k) const { return (lower && k <= *lower) || (upper && k >= *upper); }
  bool empty() const { return !lower && !upper; }
  Extended probability() const { return lowerProbability + upperProbability; }
};
RejectionRegion rejectionRegion(const BinomialDistribution& distribution, TestSide side, Extended alpha);

// The probability of the region under another distribution of X (that of
// another p): P(X <= lower) + P(X >= upper) there.
Extended regionProbabilityUnder(const RejectionRegion& region, const BinomialDistribution& distribution);

// A number strictly between 0 and 1 in the real grammar of the operands, or
// nothing.
std::optional<Extended> strictProbability(std::string_view text);

// The options --test and --alpha, with their lines of --help.
extern const OptionDefinition testOption;
extern const OptionDefinition alphaOption;

// A test asked for on the command line: its side and level, the level as
// given ("0.05" without --alpha).
struct TestRequest {
  TestSide side = TestSide::right;
  Extended alpha = 0;
  std::string alphaText;
  // The p of H0 as given, named in the first line when not empty.
  std::string hypothesisText = {};
};
struct TestChoice {
  std::optional<TestRequest> request;  // empty without --test
  std::optional<int> exitCode;         // set when an option was refused
};
// Reads --test and --alpha; refuses, with a German line on `err` and exit
// code 2, a level that is not a number strictly between 0 and 1, and
// --alpha without --test.
TestChoice testChoice(const Arguments& arguments, std::string_view program, TextWriter& err);

// A probability as the region's lines write it: four decimals, or four
// significant digits with an exponent below 0.0001 ("1.907E-05").
std::string probabilityText(Extended value);

// The lines written after the table or the report: the test (with H0 when
// the request names its p), the region with its probability, the critical
// value(s), each ended by LF.
std::string regionLines(const RejectionRegion& region, const TestRequest& test, std::uint16_t n);

// "X >= 15", "X <= 3 oder X >= 17", "leer": the region for a legend.
std::string regionText(const RejectionRegion& region);

// "Ablehnungsbereich X >= 15: P = 0.0207", "Ablehnungsbereich X <= 5,
// X >= 15: P = 0.0414": the region with its critical
// value(s) and probability, short enough for a chart's legend.
std::string regionLegend(const RejectionRegion& region);

}  // namespace common
