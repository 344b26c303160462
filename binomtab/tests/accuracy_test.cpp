// The printed probabilities against an independent computation in exact
// integer arithmetic: for p = a/d as typed, the terms of the distribution,
// scaled so that the largest is 2^224, follow from each other by the integer
// ratios (n-k)a / ((k+1)(d-a)); B is a term over the sum of all terms and F
// a running sum over the same. Every truncation loses less than one unit of
// 2^-224, so the reference is good to far below 1e-40; it uses no floating
// point at all.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"

namespace binomtab::testing {
namespace {

// A natural number of up to 384 bits, in 32-bit limbs, least significant
// first. Enough for 2^224 times n times the factors of one step.
class Natural {
 public:
  static Natural power2(int exponent) {
    Natural x;
    x.limb_[static_cast<std::size_t>(exponent / 32)] = std::uint32_t{1} << (exponent % 32);
    return x;
  }
  Natural& operator*=(std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (std::uint32_t& l : limb_) {
      const std::uint64_t t = std::uint64_t{l} * factor + carry;
      l = static_cast<std::uint32_t>(t);
      carry = t >> 32;
    }
    EXPECT_EQ(carry, 0u) << "reference overflow";
    return *this;
  }
  // Truncating division.
  Natural& operator/=(std::uint32_t divisor) {
    std::uint64_t rest = 0;
    for (std::size_t i = size; i-- > 0;) {
      const std::uint64_t t = (rest << 32) | limb_[i];
      limb_[i] = static_cast<std::uint32_t>(t / divisor);
      rest = t % divisor;
    }
    return *this;
  }
  Natural& operator+=(const Natural& other) {
    std::uint64_t carry = 0;
    for (std::size_t i = 0; i < size; ++i) {
      const std::uint64_t t = std::uint64_t{limb_[i]} + other.limb_[i] + carry;
      limb_[i] = static_cast<std::uint32_t>(t);
      carry = t >> 32;
    }
    EXPECT_EQ(carry, 0u) << "reference overflow";
    return *this;
  }
  // Requires *this >= other.
  Natural& operator-=(const Natural& other) {
    std::int64_t borrow = 0;
    for (std::size_t i = 0; i < size; ++i) {
      const std::int64_t t = std::int64_t{limb_[i]} - other.limb_[i] - borrow;
      borrow = t < 0 ? 1 : 0;
      limb_[i] = static_cast<std::uint32_t>(t + (borrow << 32));
    }
    return *this;
  }
  Natural operator>>(int bits) const {
    Natural x;
    const std::size_t whole = static_cast<std::size_t>(bits / 32);
    const int part = bits % 32;
    for (std::size_t i = 0; i + whole < size; ++i) {
      std::uint64_t t = limb_[i + whole] >> part;
      if (part > 0 && i + whole + 1 < size) t |= std::uint64_t{limb_[i + whole + 1]} << (32 - part);
      x.limb_[i] = static_cast<std::uint32_t>(t);
    }
    return x;
  }
  friend Natural operator*(Natural x, std::uint32_t factor) { return x *= factor; }
  friend Natural operator-(Natural x, const Natural& y) { return x -= y; }
  friend auto operator<=>(const Natural& x, const Natural& y) {
    for (std::size_t i = size; i-- > 0;)
      if (x.limb_[i] != y.limb_[i]) return x.limb_[i] <=> y.limb_[i];
    return std::strong_ordering::equal;
  }

 private:
  static constexpr std::size_t size = 12;
  std::array<std::uint32_t, size> limb_{};
};

// Below this many bits under the value compared with, the reference cannot
// tell the two sides apart (its error is below 2^-190 of the sum).
constexpr int referenceBits = 150;
// Closer than this (about 1e-12 of the value compared with) the program's
// own rounding could tip the result; such close calls are counted, and must
// still come out right.
constexpr int closeCallBits = 40;

// The terms t[k] of one distribution and their running sums f[k]; B(n,p;k)
// = t[k] / f[n] and F(n,p;k) = f[k] / f[n].
struct Reference {
  std::vector<Natural> t, f;
  const Natural& total() const { return f.back(); }
};

// p as typed, "0." and at most 9 decimals: a / d.
void fraction(const std::string& text, std::uint32_t& a, std::uint32_t& d) {
  ASSERT_EQ(text.substr(0, 2), "0.");
  ASSERT_LE(text.size(), 11u);
  a = static_cast<std::uint32_t>(std::stoul(text.substr(2)));
  d = 1;
  for (std::size_t i = 2; i < text.size(); ++i) d *= 10;
}

Reference reference(int n, const std::string& pText) {
  std::uint32_t a = 0, d = 1;
  fraction(pText, a, d);
  const std::uint32_t b = d - a;  // q = b / d
  // Outwards from the mode every ratio is at most 1, so the errors of the
  // truncations never grow.
  const int mode = static_cast<int>(std::min<std::uint64_t>(std::uint64_t(n + 1) * a / d, std::uint64_t(n)));
  Reference r;
  r.t.resize(static_cast<std::size_t>(n) + 1);
  r.t[static_cast<std::size_t>(mode)] = Natural::power2(224);
  for (int k = mode; k < n; ++k) {
    Natural x = r.t[static_cast<std::size_t>(k)] * static_cast<std::uint32_t>(n - k) * a;
    x /= static_cast<std::uint32_t>(k + 1);
    x /= b;
    r.t[static_cast<std::size_t>(k) + 1] = x;
  }
  for (int k = mode; k > 0; --k) {
    Natural x = r.t[static_cast<std::size_t>(k)] * static_cast<std::uint32_t>(k) * b;
    x /= static_cast<std::uint32_t>(n - k + 1);
    x /= a;
    r.t[static_cast<std::size_t>(k) - 1] = x;
  }
  Natural sum;
  for (const Natural& x : r.t) r.f.push_back(sum += x);
  return r;
}

struct Judge {
  int undecidable = 0;  // nearer to a boundary than the reference can tell
  int closeCalls = 0;   // nearer than the program's own precision

  // Compares x * xf with y * yf and counts how near they are.
  std::strong_ordering compare(const Natural& x, std::uint32_t xf, const Natural& y, std::uint32_t yf) {
    const Natural u = x * xf, v = y * yf;
    const Natural gap = u < v ? v - u : u - v;
    if (gap <= (v >> referenceBits))
      ++undecidable;
    else if (gap <= (v >> closeCallBits))
      ++closeCalls;
    return u <=> v;
  }
  // x / total rounded to 4 decimals, a fifth decimal 5 going up, in units of
  // 0.0001: the largest u with u - 1/2 <= 10000 x / total.
  int rounded(const Natural& x, const Natural& total) {
    int lo = 0, hi = 10000;  // 10000 x / total + 1/2 lies in [lo, hi + 1)
    while (lo < hi) {
      const int mid = (lo + hi + 1) / 2;
      // mid - 1/2 <= 10000 x / total  <=>  (2 mid - 1) total <= 20000 x
      if (total * static_cast<std::uint32_t>(2 * mid - 1) <= x * 20000)
        lo = mid;
      else
        hi = mid - 1;
    }
    // How near the value is to the boundary at lo + 1/2 or lo - 1/2.
    compare(x, 20000, total, static_cast<std::uint32_t>(2 * lo + 1));
    if (lo > 0) compare(x, 20000, total, static_cast<std::uint32_t>(2 * lo - 1));
    return lo;
  }
  // x / total < num / 100000
  bool below(const Natural& x, const Natural& total, std::uint32_t num) {
    return compare(x, 100000, total, num) == std::strong_ordering::less;
  }
};

// The reference on values known exactly, the rounding of a half upwards,
// and a tie counted as undecidable.
TEST(Accuracy, ReferenceOnExactValues) {
  const Reference r10 = reference(10, "0.5");
  Judge judge;
  EXPECT_EQ(judge.rounded(r10.t[5], r10.total()), 2461);  // 252/1024 = 0.24609375
  EXPECT_EQ(judge.rounded(r10.f[4], r10.total()), 3770);  // 386/1024 = 0.376953125
  EXPECT_EQ(judge.rounded(r10.t[0], r10.total()), 10);    // 1/1024 = 0.0009765625
  EXPECT_EQ(judge.rounded(r10.f[10], r10.total()), 10000);
  EXPECT_TRUE(judge.below(r10.t[0], r10.total(), 98));
  EXPECT_FALSE(judge.below(r10.t[0], r10.total(), 97));
  EXPECT_EQ(judge.undecidable, 0);
  // Exact halves of the fourth decimal: 1/20000 = 0.00005 and 19999/20000 =
  // 0.99995 round up, and each is counted as a tie.
  const Natural one = Natural::power2(0);
  EXPECT_EQ(judge.rounded(one, one * 20000), 1);
  EXPECT_EQ(judge.undecidable, 1);
  EXPECT_EQ(judge.rounded(one * 19999, one * 20000), 10000);
  EXPECT_EQ(judge.undecidable, 2);
}

struct Row {
  int k;
  int b, f;  // printed, in units of 0.0001
};

int units(const std::string& text) { return std::stoi(text.substr(0, 1)) * 10000 + std::stoi(text.substr(2)); }

// Every written row shows B and F as the true values rounded; the rows left
// out, the elision line and the closing rows stand exactly where the true
// values put them. Far cases whose probabilities below the start reach the
// fourth decimal of F are among them.
TEST(Accuracy, PrintedValuesAreTheRoundedTrueValues) {
  struct Case {
    int n;
    const char* p;
  };
  const Case cases[] = {
      {1, "0.5"},       {2, "0.00001"},     {10, "0.9"},        {20, "0.5"},     {50, "0.3"},    {300, "0.999"},
      {405, "0.99"},    {1000, "0.1"},      {1000, "0.999"},    {2041, "0.5"},   {2042, "0.5"},  {3000, "0.5"},
      {5000, "0.9995"}, {10000, "0.7"},     {20000, "0.99979"}, {30000, "0.9"},  {65534, "0.5"}, {65534, "0.35"},
      {65534, "0.03"},  {65534, "0.99993"}, {65534, "0.9999"},  {65534, "0.02"},
  };
  int allValues = 0, allUndecidable = 0, allCloseCalls = 0;
  for (const Case& c : cases) {
    const std::string label = "n = " + std::to_string(c.n) + ", p = " + c.p;
    Harness h(runKeys(std::to_string(c.n), c.p, 'D', 40));
    ASSERT_EQ(h.run(), 0) << label;
    const Reference ref = reference(c.n, c.p);
    const Natural& total = ref.total();
    auto trueB = [&](int k) -> const Natural& { return ref.t[static_cast<std::size_t>(k)]; };
    auto trueF = [&](int k) -> const Natural& { return ref.f[static_cast<std::size_t>(k)]; };
    const int startK = h.program.startK;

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
    const std::size_t regular = closing ? written.size() - 1 : written.size();
    for (std::size_t i = 0; i < regular; ++i) {
      const Row& row = written[i];
      EXPECT_EQ(row.b, judge.rounded(trueB(row.k), total)) << label << ", B at k = " << row.k;
      EXPECT_EQ(row.f, judge.rounded(trueF(row.k), total)) << label << ", F at k = " << row.k;
      if (i > 0) {
        // Rows follow each other without a gap, except for the left-out ones.
        const int gap = row.k - written[i - 1].k;
        EXPECT_EQ(gap > 1, elided && i == 1) << label << " at k = " << row.k;
        // A row below k = n is followed by the closing rows exactly when
        // its F exceeds the stop threshold 0.99995.
        if (row.k < c.n) {
          const bool exceeds = judge.compare(trueF(row.k), 100000, total, 99995) == std::strong_ordering::greater;
          EXPECT_EQ(exceeds, closing && i + 1 == regular) << label << " at k = " << row.k;
        }
      }
    }
    // The left-out rows are those whose B and F are both below 0.00005, and
    // only those.
    const int firstWritten = written.size() > 1 ? written[1].k : c.n;
    for (int k = startK + 1; k < firstWritten; ++k) {
      EXPECT_TRUE(judge.below(trueB(k), total, 5)) << label << ", left out k = " << k;
      EXPECT_TRUE(judge.below(trueF(k), total, 5)) << label << ", left out k = " << k;
    }
    if (written.size() > 1) {
      EXPECT_FALSE(judge.below(trueB(firstWritten), total, 5) && judge.below(trueF(firstWritten), total, 5)) << label;
    }
    if (closing) {
      // B(n,p;n) = p^n is below 0.00005 and F(n,p;n) = 1.
      EXPECT_EQ(written.back().b, 0) << label;
      EXPECT_EQ(written.back().f, 10000) << label;
      EXPECT_TRUE(judge.below(trueB(c.n), total, 5)) << label;
    }
    const int values = static_cast<int>(2 * regular);
    std::printf("%s: %d printed values, %d near-ties the reference cannot decide, %d close calls\n", label.c_str(),
                values, judge.undecidable, judge.closeCalls);
    allValues += values;
    allUndecidable += judge.undecidable;
    allCloseCalls += judge.closeCalls;
  }
  std::printf("all: %d printed values, %d near-ties the reference cannot decide, %d close calls\n", allValues,
              allUndecidable, allCloseCalls);
  RecordProperty("printedValues", allValues);
  RecordProperty("undecidable", allUndecidable);
  RecordProperty("closeCalls", allCloseCalls);
}

}  // namespace
}  // namespace binomtab::testing
