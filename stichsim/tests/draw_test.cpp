// The draw: a success when a uniform real in [0, 1) lies below p, so that
// each draw succeeds with chance p whatever n is.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "common/testing/command_line_run.h"
#include "stichsim/tests/harness.h"

namespace stichsim::testing {
namespace {

// The regularized upper incomplete gamma function Q(a, x): the chance that
// a chi-square variable with 2a degrees of freedom exceeds 2x. A series
// below x = a + 1, a continued fraction (modified Lentz) above.
double upperGammaQ(double a, double x) {
  if (x <= 0) return 1;
  const double logPrefix = a * std::log(x) - x - std::lgamma(a);
  if (x < a + 1) {
    double term = 1 / a, sum = term;
    for (int k = 1; k < 1000 && std::fabs(term) > std::fabs(sum) * 1e-15; ++k) {
      term *= x / (a + k);
      sum += term;
    }
    return 1 - sum * std::exp(logPrefix);
  }
  const double tiny = 1e-300;
  double b = x + 1 - a, c = 1 / tiny, d = 1 / b, h = d;
  for (int i = 1; i < 1000; ++i) {
    const double an = -i * (i - a);
    b += 2;
    d = an * d + b;
    if (std::fabs(d) < tiny) d = tiny;
    c = b + an / c;
    if (std::fabs(c) < tiny) c = tiny;
    d = 1 / d;
    const double delta = d * c;
    h *= delta;
    if (std::fabs(delta - 1) < 1e-15) break;
  }
  return std::exp(logPrefix) * h;
}

// The binomial probabilities of 0..n successes.
std::vector<double> binomial(int n, double p) {
  std::vector<double> pmf(n + 1);
  for (int k = 0; k <= n; ++k)
    pmf[k] = std::exp(std::lgamma(n + 1.0) - std::lgamma(k + 1.0) - std::lgamma(n - k + 1.0) + k * std::log(p) +
                      (n - k) * std::log1p(-p));
  return pmf;
}

// The p-value of a chi-square goodness-of-fit test of the counts against
// Binomial(n, p), with neighbouring outcomes pooled until each class
// expects at least 5.
double chiSquarePValue(const std::vector<int>& counts, int n, double p) {
  const std::vector<double> pmf = binomial(n, p);
  std::vector<double> observed(n + 1, 0);
  for (int k : counts) {
    if (k < 0 || k > n) return 0;
    ++observed[k];
  }
  const double total = static_cast<double>(counts.size());
  std::vector<std::pair<double, double>> classes;  // observed, expected
  double o = 0, e = 0;
  for (int k = 0; k <= n; ++k) {
    o += observed[k];
    e += pmf[k] * total;
    if (e >= 5) {
      classes.emplace_back(o, e);
      o = e = 0;
    }
  }
  if (classes.empty()) return 0;
  classes.back().first += o;
  classes.back().second += e;
  double chi2 = 0;
  for (auto [obs, expected] : classes) chi2 += (obs - expected) * (obs - expected) / expected;
  const double degrees = static_cast<double>(classes.size()) - 1;
  if (degrees < 1) return 0;
  return upperGammaQ(degrees / 2, chi2 / 2);
}

// The counts of 10,000 samples as the program prints them.
std::vector<int> printedCounts(int n, const char* p, std::uint64_t seed) {
  Harness h(dialogKeys(std::to_string(n), p, "10002", "D") + std::string(100, 'x'), seed);
  EXPECT_EQ(h.run(), 0);
  std::vector<int> counts;
  for (const std::string& line : printedLines(h.printed()))
    if (isCountLine(line))
      for (int k : countsOf(line)) counts.push_back(k);
  return counts;
}

TEST(ChiSquare, KnownValues) {
  // Chi-square quantiles: 6.635 at 1% for 1 degree, 23.209 for 10.
  EXPECT_NEAR(upperGammaQ(0.5, 6.634897 / 2), 0.01, 1e-6);
  EXPECT_NEAR(upperGammaQ(5, 23.209251 / 2), 0.01, 1e-6);
  EXPECT_NEAR(upperGammaQ(2, 1.0), 2 * std::exp(-1.0), 1e-12);
}

TEST(Draw, SuccessCountsFollowTheBinomialDistribution) {
  struct Case {
    int n;
    const char* p;
    std::uint64_t seed;
  };
  for (const Case c : {Case{10, "0.25", 101}, Case{1, "0.3", 102}, Case{250, "0.01", 103}, Case{37, "0.5", 104}}) {
    const std::vector<int> counts = printedCounts(c.n, c.p, c.seed);
    ASSERT_EQ(counts.size(), 10000u) << c.n;
    const double pValue = chiSquarePValue(counts, c.n, std::stod(c.p));
    EXPECT_GT(pValue, 0.01) << "n = " << c.n << ", p = " << c.p;
    RecordProperty("pValue_n" + std::to_string(c.n), std::to_string(pValue));
  }
}

// The command line's samples from a seed pass the same test.
TEST(Draw, SeededCommandLineCountsFollowTheBinomialDistribution) {
  const auto run =
      common::testing::runCommandLine<Stichsim>(commandLineDefinition, {"--csv", "--seed", "7", "20", "0.5", "10000"});
  ASSERT_EQ(run.code, 0);
  std::vector<int> counts;
  std::istringstream rows(run.out);
  std::string row;
  std::getline(rows, row);
  while (std::getline(rows, row)) counts.push_back(std::stoi(row.substr(row.find(',') + 1)));
  ASSERT_EQ(counts.size(), 10000u);
  EXPECT_GT(chiSquarePValue(counts, 20, 0.5), 0.01);
}

// The draw from 0..n-1 against n p succeeded with chance ceil(n p) / n:
// 0.3 for n = 10 and p = 0.25, and always for n = 1. The test above tells
// these apart.
TEST(Draw, NotTheChanceOfTheWholeNumbersBelowNTimesP) {
  const std::vector<int> counts = printedCounts(10, "0.25", 101);
  EXPECT_LT(chiSquarePValue(counts, 10, 0.3), 1e-6);
  const std::vector<int> single = printedCounts(1, "0.3", 102);
  EXPECT_GT(std::count(single.begin(), single.end(), 0), 0);
}

// In drawing order, one uniform real per draw: the two detailed samples
// take the first 2n numbers after their seeding, the counts-only phase
// starts again after its own.
TEST(Draw, EachDrawComparesOneUniformRealWithP) {
  const std::uint64_t seed = 77;
  Harness h(dialogKeys("37", "0.3", "12", "D") + "n", seed);
  EXPECT_EQ(h.run(), 0);
  common::Random random;
  random.seed(seed);
  std::string expected[2];
  for (std::string& outcome : expected)
    for (int draw = 0; draw < 37; ++draw) outcome += random.uniformReal() < 0.3L ? '1' : '0';
  const std::vector<std::string> lines = printedLines(h.printed());
  EXPECT_EQ(lines[6], expected[0]);
  EXPECT_EQ(lines[10], expected[1]);
  std::vector<int> counts;
  for (const std::string& line : lines)
    if (isCountLine(line))
      for (int k : countsOf(line)) counts.push_back(k);
  EXPECT_EQ(counts, replaySuccesses(seed, 37, 0.3L, 10));
}

}  // namespace
}  // namespace stichsim::testing
