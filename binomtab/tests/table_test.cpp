// Tables of whole runs sent to the printer: the starting point, the first
// and the last rows, the left-out rows and the closing rows.
#include <gtest/gtest.h>

#include <cmath>

#include "harness.h"

namespace binomtab::testing {
namespace {

struct Case {
  const char* n;
  const char* p;
  const char* nText;
  const char* pText;
  int startK;
  int elided;
  std::vector<std::string> first, last;
};

TEST(Table, Cases) {
  const Case cases[] = {
      {"1", "0.5", "    1", "0.5000", 0, 0, {"0 0.5000 0.5000", "1 0.5000 1.0000"}, {}},
      {"2",
       "0.00001",
       "    2",
       "0.0000",
       0,
       0,
       {"0 1.0000 1.0000", "1 0.0000 1.0000", "closing", "2 0.0000 1.0000"},
       {}},
      {"10",
       "0.9",
       "   10",
       "0.9000",
       0,
       3,
       {"0 0.0000 0.0000", "elided", "4 0.0001 0.0001", "5 0.0015 0.0016"},
       {"8 0.1937 0.2639", "9 0.3874 0.6513", "10 0.3487 1.0000"}},
      {"20",
       "0.5",
       "   20",
       "0.5000",
       0,
       1,
       {"0 0.0000 0.0000", "elided", "2 0.0002 0.0002", "3 0.0011 0.0013"},
       {"17 0.0011 0.9998", "18 0.0002 1.0000", "closing", "20 0.0000 1.0000"}},
      {"300",
       "0.999",
       "  300",
       "0.9990",
       280,
       15,
       {"280 0.0000 0.0000", "elided", "296 0.0002 0.0003", "297 0.0033 0.0036"},
       {"298 0.0333 0.0369", "299 0.2224 0.2593", "300 0.7407 1.0000"}},
      {"405",
       "0.99",
       "  405",
       "0.9900",
       391,
       0,
       {"391 0.0001 0.0001", "392 0.0002 0.0003", "393 0.0007 0.0009", "394 0.0020 0.0029"},
       {"403 0.1425 0.9131", "404 0.0698 0.9829", "405 0.0171 1.0000"}},
      {"2041",
       "0.5",
       " 2041",
       "0.5000",
       0,
       932,
       {"0 0.0000 0.0000", "elided", "933 0.0000 0.0001", "934 0.0000 0.0001"},
       {"1108 0.0000 1.0000", "closing", "2041 0.0000 1.0000"}},
      {"2042",
       "0.5",
       " 2042",
       "0.5000",
       908,
       24,
       {"908 0.0000 0.0000", "elided", "933 0.0000 0.0001", "934 0.0000 0.0001"},
       {"1109 0.0000 1.0000", "closing", "2042 0.0000 1.0000"}},
      {"3000",
       "0.5",
       " 3000",
       "0.5000",
       1363,
       29,
       {"1363 0.0000 0.0000", "elided", "1393 0.0000 0.0001", "1394 0.0000 0.0001"},
       {"1607 0.0000 1.0000", "closing", "3000 0.0000 1.0000"}},
      {"65534",
       "0.5",
       "65534",
       "0.5000",
       32127,
       141,
       {"32127 0.0000 0.0000", "elided", "32269 0.0000 0.0001", "32270 0.0000 0.0001"},
       {"33265 0.0000 1.0000", "closing", "65534 0.0000 1.0000"}},
      {"65534",
       "0.02",
       "65534",
       "0.0200",
       0,
       1173,
       {"0 0.0000 0.0000", "elided", "1174 0.0000 0.0001", "1175 0.0000 0.0001"},
       {"1452 0.0000 1.0000", "closing", "65534 0.0000 1.0000"}},
  };
  for (const Case& c : cases) {
    const std::string label = std::string("n = ") + c.n + ", p = " + c.p;
    Harness h(runKeys(c.n, c.p, 'D', 40));
    EXPECT_EQ(h.run(), 0) << label;
    EXPECT_EQ(h.program.startK, c.startK) << label;
    EXPECT_EQ(h.program.elidedCount, c.elided) << label;
    const std::vector<std::string> rows = tableRows(h, c.nText, c.pText);
    ASSERT_GE(rows.size(), c.first.size()) << label;
    EXPECT_EQ(std::vector<std::string>(rows.begin(), rows.begin() + static_cast<long>(c.first.size())), c.first)
        << label;
    if (!c.last.empty()) {
      ASSERT_GE(rows.size(), c.last.size()) << label;
      EXPECT_EQ(std::vector<std::string>(rows.end() - static_cast<long>(c.last.size()), rows.end()), c.last) << label;
    }
    // Exactly one row for every k from the first row to the last regular
    // row, the left-out ones standing as one elision line.
    for (const std::string& r : rows) EXPECT_NE(r[0], '?') << label << ": " << r;
    // The last progress number, in the top left corner of the console.
    const std::string progress = c.elided > 1 ? std::to_string(c.startK + c.elided - 1) : "";
    EXPECT_EQ(rowText(h.screen(), 1), progress) << label;
  }
}

// p within a few units in the last place of the near/far boundary
// |n ln q| = 1415: the table starts on the side that the exact logarithm
// of the stored q gives (checked with 120-digit arithmetic), in the
// terminal as in the web page. The C library's logl puts the first p of
// each pair in the far case.
TEST(Table, StartsOnTheSideOfTheExactLogarithmAtTheBoundary) {
  struct Edge {
    const char* n;
    const char* p;
    int startK;
  };
  const Edge cases[] = {
      {"2633", "0.415740355790676932226787240743", 0},  // |n ln q| - 1415 = -1.2e-16
      {"2633", "0.4157403557906769323081024", 968},     // +1.2e-16
      {"299", "0.9911950522534515006225705", 0},        // -7.1e-17
      {"299", "0.9911950522534515006767807", 276},      // +1.8e-15
      {"60346", "0.02317534494382067788229159", 0},     // -4.1e-17
      {"60346", "0.02317534494382067790092632", 1214},  // +3.3e-15
  };
  for (const Edge& c : cases) {
    Harness h(runKeys(c.n, c.p, 'D', 40));
    EXPECT_EQ(h.run(), 0) << c.n << " " << c.p;
    EXPECT_EQ(h.program.startK, c.startK) << c.n << " " << c.p;
  }
}

// binomialTerm on its own: both branches (n - k > k and the tie), the
// single-step cases, and the largest far case.
TEST(BinomialTerm, Values) {
  struct TermCase {
    std::uint16_t n, k;
    Extended p, expected, relative;
  };
  const TermCase cases[] = {
      {1, 0, 0.5L, 0.5L, 1e-19L},
      {1, 1, 0.25L, 0.25L, 1e-19L},
      {10, 5, 0.5L, 252.0L / 1024.0L, 1e-18L},
      {10, 3, 0.5L, 120.0L / 1024.0L, 1e-18L},
      {10, 7, 0.5L, 120.0L / 1024.0L, 1e-18L},
      {4, 1, 0.25L, 4 * 0.25L * 0.421875L, 1e-18L},
      {4, 3, 0.75L, 4 * 0.421875L * 0.25L, 1e-18L},
  };
  for (const TermCase& c : cases)
    EXPECT_LT(std::fabs(Binomtab::binomialTerm(c.n, c.k, c.p) / c.expected - 1), c.relative) << c.n << " " << c.k;
  // The value for the largest far case, from log-gamma.
  const Extended b = Binomtab::binomialTerm(65534, 32127, 0.5L);
  const Extended ref =
      std::exp(std::lgamma(65535.0L) - std::lgamma(32128.0L) - std::lgamma(33408.0L) - 65534 * std::log(2.0L));
  EXPECT_LT(std::fabs(b / ref - 1), 1e-12L);
  EXPECT_NEAR(static_cast<double>(b), 1.16e-8, 0.01e-8);
  // Near the peak of the running product (p about 0.35) nothing leaves the
  // range.
  const Extended peak = Binomtab::binomialTerm(65534, 22326, 0.35L);
  EXPECT_TRUE(std::isfinite(peak) && peak > 0 && peak < 1);
}

// For p = 1/2 the start product takes the factors of eight steps at a
// time: to the last bit the product of the steps one by one, at the start
// of the far case, for step counts on and off the multiples of eight, and
// where the product comes within 2^24 of the range's end (k = 26095).
TEST(BinomialTerm, HalfGivesTheBitsOfTheStepsOneByOne) {
  auto stepByStep = [](std::uint32_t n, std::uint32_t k) {
    const std::uint32_t r = std::min(k, n - k), m = n - r;
    Extended result = 1;
    for (std::uint32_t i = 1; i <= r; ++i)
      result = static_cast<Extended>(m + i) * result / static_cast<Extended>(i) * 0.5L * 0.5L;
    for (std::uint32_t i = 1; i <= m - r; ++i) result = result * 0.5L;
    return result;
  };
  const std::pair<std::uint16_t, std::uint16_t> cases[] = {
      {65534, 32127}, {65534, 33407}, {65534, 26095}, {30000, 14634}, {2042, 908}, {1000, 7},
      {1000, 8},      {1000, 9},      {17, 15},       {16, 8},        {7, 3},
  };
  for (const auto& [n, k] : cases) {
    const Extended term = Binomtab::binomialTerm(n, k, 0.5L), expected = stepByStep(n, k);
    EXPECT_TRUE(std::isfinite(expected) && expected > 0) << n << " " << k;
    EXPECT_EQ(term, expected) << n << " " << k;
  }
}

}  // namespace
}  // namespace binomtab::testing
