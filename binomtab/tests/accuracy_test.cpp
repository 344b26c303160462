// The printed probabilities against an independent computation: each
// B(n,p;k) from log-gamma in long double, F as their running sum.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <sstream>

#include "harness.h"

namespace binomtab::testing {
namespace {

using Real = long double;

struct Reference {
  std::vector<Real> b;  // B(n,p;k)
  std::vector<Real> f;  // F(n,p;k), the whole sum from k = 0
};

Reference reference(int n, Real p) {
  Reference r;
  Real sum = 0;
  for (int k = 0; k <= n; ++k) {
    const Real logB = std::lgamma(Real(n + 1)) - std::lgamma(Real(k + 1)) - std::lgamma(Real(n - k + 1)) +
                      k * std::log(p) + (n - k) * std::log1p(-p);
    r.b.push_back(std::exp(logB));
    sum += r.b.back();
    r.f.push_back(sum);
  }
  return r;
}

// The reference is good to about 1e-13; a value closer than this to a
// boundary of the rounding or of a threshold cannot be judged.
constexpr Real margin = 1e-10L;

struct Row {
  int k;
  int b, f;  // printed, in units of 0.0001
};

int units(const std::string& text) { return std::stoi(text.substr(0, 1)) * 10000 + std::stoi(text.substr(2)); }

struct Judge {
  int undecidable = 0;
  // The value rounded to 4 decimals, a half going up, in units of 0.0001.
  int rounded(Real x) {
    const Real u = x * 10000;
    if (std::fabs(u - std::floor(u) - 0.5L) < margin * 10000) ++undecidable;
    return static_cast<int>(std::floor(u + 0.5L));
  }
  bool below(Real x, Real threshold) {
    if (std::fabs(x - threshold) < margin) ++undecidable;
    return x < threshold;
  }
};

struct Case {
  int n;
  const char* p;
  // Far case: the rows whose F is printed one unit low because the
  // probabilities below startK are left out of it.
  std::set<int> lowF;
};

TEST(Accuracy, PrintedValuesAreTheRoundedTrueValues) {
  const Case cases[] = {
      {1, "0.5", {}},
      {2, "0.00001", {}},
      {10, "0.9", {}},
      {20, "0.5", {}},
      {50, "0.3", {}},
      {300, "0.999", {}},
      {405, "0.99", {395, 397, 401}},
      {1000, "0.1", {}},
      {2041, "0.5", {}},
      {2042, "0.5", {1024}},
      {3000, "0.5", {}},
      {10000, "0.7", {6866}},
      {65534, "0.5", {32321}},
      {65534, "0.35", {22646, 22748, 22998, 23259}},
      {65534, "0.02", {}},
  };
  for (const Case& c : cases) {
    const std::string label = "n = " + std::to_string(c.n) + ", p = " + c.p;
    Harness h(runKeys(std::to_string(c.n), c.p, 'D', 40));
    ASSERT_EQ(h.run(), 0) << label;
    const Real p = std::strtold(c.p, nullptr);
    const Reference ref = reference(c.n, p);
    const int startK = h.program.startK;
    const Real leftOut = startK > 0 ? ref.f[startK - 1] : 0;
    auto tableF = [&](int k) { return ref.f[k] - leftOut; };  // F as the table sums it

    std::vector<std::string> rows =
        tableRows(h, common::toUtf8(h.program.nText.str()), common::toUtf8(h.program.pText.str()));
    bool elided = false, closing = false;
    std::vector<Row> written;
    for (const std::string& r : rows) {
      if (r == "elided") {
        EXPECT_EQ(written.size(), 1u) << label << ": the elision line follows the first row";
        elided = true;
      } else if (r == "closing") {
        closing = true;
      } else {
        std::istringstream in(r);
        std::string k, b, f;
        in >> k >> b >> f;
        written.push_back({std::stoi(k), units(b), units(f)});
      }
    }
    ASSERT_GE(written.size(), 2u) << label;
    EXPECT_EQ(written.front().k, startK) << label;
    EXPECT_EQ(written.back().k, c.n) << label;

    Judge judge;
    std::set<int> lowF;
    const std::size_t regular = closing ? written.size() - 1 : written.size();
    for (std::size_t i = 0; i < regular; ++i) {
      const Row& row = written[i];
      EXPECT_EQ(row.b, judge.rounded(ref.b[row.k])) << label << ", B at k = " << row.k;
      EXPECT_EQ(row.f, judge.rounded(tableF(row.k))) << label << ", F at k = " << row.k;
      const int trueF = judge.rounded(ref.f[row.k]);
      if (row.f != trueF) {
        EXPECT_EQ(row.f, trueF - 1) << label << ", F at k = " << row.k;
        lowF.insert(row.k);
      }
      if (i > 0) {
        // Rows follow each other without a gap, except for the left-out ones.
        const int gap = row.k - written[i - 1].k;
        EXPECT_EQ(gap > 1, elided && i == 1) << label << " at k = " << row.k;
        // A row below k = n is followed by the closing rows exactly when
        // its F exceeds the stop threshold.
        if (row.k < c.n) {
          EXPECT_EQ(!judge.below(tableF(row.k), 0.99995L), closing && i + 1 == regular) << label << " at k = " << row.k;
        }
      }
    }
    EXPECT_EQ(lowF, c.lowF) << label;
    if (startK == 0) {
      EXPECT_TRUE(lowF.empty()) << label;
    }
    // The left-out rows are those whose B and F are both below 0.00005, and
    // only those.
    const int firstWritten = written.size() > 1 ? written[1].k : c.n;
    for (int k = startK + 1; k < firstWritten; ++k) {
      EXPECT_TRUE(judge.below(ref.b[k], 0.00005L)) << label << ", left out k = " << k;
      EXPECT_TRUE(judge.below(tableF(k), 0.00005L)) << label << ", left out k = " << k;
    }
    if (written.size() > 1) {
      EXPECT_FALSE(judge.below(ref.b[firstWritten], 0.00005L) && judge.below(tableF(firstWritten), 0.00005L)) << label;
    }
    if (closing) {
      // B(n,p;n) = p^n is below 0.00005 and F(n,p;n) = 1.
      EXPECT_EQ(written.back().b, 0) << label;
      EXPECT_EQ(written.back().f, 10000) << label;
      EXPECT_TRUE(judge.below(ref.b[c.n], 0.00005L)) << label;
    }
    EXPECT_EQ(judge.undecidable, 0) << label;
  }
}

}  // namespace
}  // namespace binomtab::testing
