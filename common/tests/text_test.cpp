#include "common/text.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

namespace common {
namespace {

struct RealCase {
  long double value;
  int width;
  int decimals;
  const char* expected;
};

TEST(RealToText, FixedNotationTable) {
  const RealCase cases[] = {
      {0.00005L, 12, 4, "      0.0001"},
      {-0.001L, 6, 2, " -0.00"},
      {0.3L, 5, 4, "0.3000"},
      {0.99999L, 5, 4, "1.0000"},
      {0.00001L, 5, 4, "0.0000"},
      {1021.0L, 6, 2, "1021.00"},
      {299.7L, 6, 2, "299.70"},
      {0.5L, 6, 4, "0.5000"},
      {0.0L, 6, 4, "0.0000"},
      {-0.0L, 6, 2, "  0.00"},
      {2.5L, 0, 0, "3"},
      {-2.5L, 0, 0, "-3"},
      {0.4999L, 0, 0, "0"},
      {9.9999L, 6, 3, "10.000"},
      {99.995L, 5, 2, "100.00"},
      {2.63L, 5, 2, " 2.63"},
      {123456789.0L, 3, 0, "123456789"},
      {1e20L, 0, 1, "100000000000000000000.0"},
      {0.00004999L, 6, 4, "0.0000"},
      {-1.5L, 8, 1, "    -1.5"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(toUtf8(realToText(c.value, c.width, c.decimals)), c.expected)
        << static_cast<double>(c.value) << " " << c.width << ":" << c.decimals;
}

TEST(RealToText, DigitCountIsAParameter) {
  // With 3 significant digits 0.12345 is first taken to 0.123.
  DecimalDigits d = decimalDigits(0.12345L, 3);
  EXPECT_EQ(d.digits, "123");
  EXPECT_EQ(d.exponent10, 0);
  EXPECT_EQ(toUtf8(formatFixed(d, 0, 4)), "0.1230");
  // 18 digits: the typed 0.00005 is just below 5e-5 in binary, but its 18
  // digits are 5000...; so it rounds up at the fourth decimal.
  d = decimalDigits(0.00005L, 18);
  EXPECT_EQ(d.digits.substr(0, 3), "500");
  EXPECT_EQ(d.exponent10, -4);
}

#if STATS_HARDWARE_EXTENDED
// realToText reads most values straight off the binary significand; the
// result must be the one of rounding the 18 significant digits.
std::string byEighteenDigits(long double x, int width, int decimals) {
  return toUtf8(formatFixed(decimalDigits(x, 18), width, decimals));
}

void expectSameAsEighteenDigits(long double x, int width, int decimals) {
  ASSERT_EQ(toUtf8(realToText(x, width, decimals)), byEighteenDigits(x, width, decimals))
      << std::hexfloat << x << " " << width << ":" << decimals;
}

TEST(RealToText, SameAsRoundingTheEighteenDigits) {
  // Values whose 18 digits round up onto a half of the last decimal and so
  // show one more than their exact binary value would.
  EXPECT_EQ(byEighteenDigits(0.00005L, 0, 4), "0.0001");
  EXPECT_EQ(byEighteenDigits(std::nextafter(0.99995L, 0.0L), 0, 4), "1.0000");
  const long double edges[] = {0.0L,
                               -0.0L,
                               0.00005L,
                               0.99995L,
                               0.5L,
                               0.03125L,  // an exact half at the fourth decimal
                               0x1p-20L,
                               0x1p40L,
                               0x1p63L,
                               1e-4950L,  // denormal
                               LDBL_MIN,
                               LDBL_MAX,
                               1e12L,
                               0.000049999999999999999L,
                               0.00004999999999999999L,
                               0.9999499999999999999L,
                               std::numeric_limits<long double>::infinity(),
                               std::numeric_limits<long double>::quiet_NaN()};
  for (const long double edge : edges)
    for (const long double sign : {1.0L, -1.0L}) {
      long double below = sign * edge, above = sign * edge;
      for (int step = 0; step < 40; ++step) {
        for (int decimals = 0; decimals <= 5; ++decimals) {
          expectSameAsEighteenDigits(below, 12, decimals);
          expectSameAsEighteenDigits(above, 0, decimals);
        }
        below = std::nextafter(below, -LDBL_MAX);
        above = std::nextafter(above, LDBL_MAX);
      }
    }
  // Halves of the fourth decimal in [0, 2] and of the second in [0, 200]
  // (every seventh), and values 0, 1, 2, 3, 4, 6, 8 ... 2^15 binary steps
  // to either side: from where the 18 digits round onto the half out to
  // beyond where the direct reading starts again.
  for (int decimals : {4, 2}) {
    const long double unit = decimals == 4 ? 1e-4L : 1e-2L;
    for (int k = 0; k < 20000; k += 7) {
      const long double half = (static_cast<long double>(k) + 0.5L) * unit;
      const long double step = std::nextafter(half, 1e6L) - half;
      for (long double offset = 0; offset <= 32768; offset = offset < 4 ? offset + 1 : offset * 1.5L) {
        const long double steps = std::round(offset);
        expectSameAsEighteenDigits(half - steps * step, 6, decimals);
        expectSameAsEighteenDigits(half + steps * step, 6, decimals);
      }
    }
  }
  // Random significands over the whole range of exponents that print.
  std::mt19937_64 random(20261222);
  for (int i = 0; i < 100000; ++i) {
    const auto significand = random() | (std::uint64_t{1} << 63);
    const int exponent = static_cast<int>(random() % 140) - 110;  // 2^-110 to 2^29 and a bit
    long double x = std::ldexp(static_cast<long double>(significand), exponent - 64);
    if (random() & 1) x = -x;
    expectSameAsEighteenDigits(x, static_cast<int>(random() % 14), static_cast<int>(random() % 6));
  }
}
#endif

TEST(Utf8, TextAppendsAsItsCharactersOneByOne) {
  const Text texts[] = {
      U"", U"abc", U"Größe", U"äx", U"k = µ - 5*s", U"a\U0001F600b\u20AC", {U'x', 0xD800, U'y', 0x110000}};
  for (const Text& text : texts) {
    std::string whole = "vorher ", oneByOne = "vorher ";
    appendUtf8(whole, text);
    for (const char32_t ch : text) appendUtf8(oneByOne, ch);
    EXPECT_EQ(whole, oneByOne) << oneByOne;
  }
  EXPECT_EQ(toUtf8(U"Größe \u20AC"),
            "Gr\xC3\xB6\xC3\x9F"
            "e \xE2\x82\xAC");
}

TEST(IntegerToText, RightAlignedNeverCut) {
  EXPECT_EQ(toUtf8(integerToText(20, 5)), "   20");
  EXPECT_EQ(toUtf8(integerToText(4464, 5)), " 4464");
  EXPECT_EQ(toUtf8(integerToText(123456, 3)), "123456");
  EXPECT_EQ(toUtf8(integerToText(-7, 0)), "-7");
  EXPECT_EQ(toUtf8(integerToText(908, 0)), "908");
}

TEST(BoundedText, KeepsFirstCharactersCountingUmlautsAsOne) {
  BoundedText<10> label;
  label = U"Übermäßige Größe";
  EXPECT_EQ(toUtf8(label.view()), "Übermäßige");
  EXPECT_EQ(label.size(), 10u);
  BoundedText<6> six(U"0.30000");
  EXPECT_EQ(toUtf8(six.view()), "0.3000");
  BoundedText<5> list;
  list.append(U"1, ");
  list.append(U"22, ");
  EXPECT_EQ(toUtf8(list.view()), "1, 22");
  list.dropFront(3);
  EXPECT_EQ(toUtf8(list.view()), "22");
}

TEST(Utf8, RoundTripAndMalformedBytes) {
  const std::string german = "Ausgabe für Größe µ ß";
  EXPECT_EQ(toUtf8(fromUtf8(german)), german);
  EXPECT_EQ(fromUtf8("ü").size(), 1u);
  EXPECT_EQ(fromUtf8("\xC3"), Text(U"\uFFFD"));
  EXPECT_EQ(fromUtf8("a\xFF"
                     "b"),
            Text(U"a\uFFFDb"));
  EXPECT_EQ(fromUtf8("\xC0\xAF"), Text(U"\uFFFD\uFFFD"));             // overlong
  EXPECT_EQ(fromUtf8("\xED\xA0\x80").substr(0, 1), Text(U"\uFFFD"));  // surrogate
}

// One decoder for texts, keys and the test terminal: a broken sequence is
// one U+FFFD, and the byte that broke it starts what follows.
TEST(Utf8, BrokenSequencesTable) {
  const struct {
    const char* bytes;
    const char32_t* text;
  } cases[] = {
      {"\xE2\x82\xAC", U"\u20AC"},
      {"\xF0\x9F\x98\x80", U"\U0001F600"},
      {"\xE2\x82"
       "A",
       U"\uFFFDA"},                                       // cut short by an ASCII byte
      {"\xF0\x90\x80", U"\uFFFD"},                        // cut short by the end
      {"\xE2\xC3\xBC", U"\uFFFD\u00FC"},                  // cut short by a new lead
      {"\xE0\x80\x80", U"\uFFFD\uFFFD\uFFFD"},            // overlong: no valid start
      {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},            // surrogate
      {"\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},  // beyond U+10FFFF
      {"\x80\xBF", U"\uFFFD\uFFFD"},                      // stray continuation bytes
      {"\xF5\xFE\xFF", U"\uFFFD\uFFFD\uFFFD"},            // never a lead
  };
  for (const auto& c : cases) EXPECT_EQ(fromUtf8(c.bytes), Text(c.text)) << c.bytes;
}

TEST(Letters, UpperCaseAndPrintable) {
  EXPECT_EQ(upperCase(U'b'), U'B');
  EXPECT_EQ(upperCase(U'D'), U'D');
  EXPECT_EQ(upperCase(U'ä'), U'ä');
  EXPECT_EQ(upperCase(U'\r'), U'\r');
  EXPECT_TRUE(isPrintable(U'ä'));
  EXPECT_TRUE(isPrintable(U' '));
  for (char32_t c : {char32_t{0}, char32_t{9}, char32_t{27}, char32_t{127}, char32_t{0x85}, char32_t{0x9B},
                     char32_t{0xD800}, char32_t{0x110000}})
    EXPECT_FALSE(isPrintable(c)) << static_cast<unsigned>(c);
}

}  // namespace
}  // namespace common
