// The exact decimal scanner on its own, and the software extended real's
// decimal input on awkward numbers: exact midpoints between neighbours and
// a hair beside them (100,000 digits more), the ends of the range, huge
// and tiny exponents, many digits.
#include "common/decimal_scan.h"

#include <gtest/gtest.h>

#include <string>

#include "common/soft_extended.h"
#include "common/testing/dyadic_decimal.h"
#include "common/testing/extended_operands.h"

namespace common {
namespace {

using testing::dyadicDecimal;
using testing::justAbove;
using testing::justBelow;

// The case ending in e-100000 spells this count out in its text, so a change here has to change
// that exponent too.
constexpr int manyDigits = 100'000;
// An inside number is top times 2^exponent with bit 127 of top set, so 1 is 2^127 times 2^-127.
constexpr UInt128 topBit = static_cast<UInt128>(1) << 127;
// 0xAAAA...AAAA: the first 128 bits of 1/3 after its leading 0.01.
constexpr UInt128 third = ~static_cast<UInt128>(0) / 3 * 2;

TEST(DecimalScan, TopBitsExponentAndStickyBit) {
  using Range = ScannedDecimal::Range;
  struct Case {
    std::string text;
    // An inside number may still be out of the extended format's reach: 9.99e4933 is above
    // 2^16390, while that format's finite values end below 2^16384. Rounding has to deal with it.
    Range range;
    bool negative;
    // Zero in an inside case means that the loop leaves top, exponent and sticky uncompared.
    UInt128 top;
    std::int64_t exponent;
    // Set when something other than zero was cut off below the 128 bits of top, which are
    // truncated and not rounded.
    bool sticky;
  };
  const Case cases[] = {
      {"0", Range::zero, false, 0, 0, false},
      {"-0.000e-99999999999999999999", Range::zero, true, 0, 0, false},
      {"1", Range::inside, false, topBit, -127, false},
      {"+0.5", Range::inside, false, topBit, -128, false},
      {"-12E-1", Range::inside, true, ~static_cast<UInt128>(0) / 15 * 9, -127, true},  // 1.2 = 1.0011 0011 ...b
      {"3e-0", Range::inside, false, topBit + (topBit >> 1), -126, false},
      {"0." + std::string(manyDigits, '3'), Range::inside, false, third, -129, true},
      {"1." + std::string(manyDigits, '0') + "1", Range::inside, false, topBit, -127, true},
      {std::string(manyDigits, '0') + "1" + std::string(manyDigits, '0') + "e-100000", Range::inside, false, topBit,
       -127, false},
      {"9.99e4933", Range::inside, false, 0, 0, false},  // top and exponent checked below
      {"1e4934", Range::huge, false, 0, 0, false},
      {"-1e99999999999999999999", Range::huge, true, 0, 0, false},
      {"1e-4954", Range::inside, false, 0, 0, false},
      {"9.99e-4955", Range::tiny, false, 0, 0, false},
  };
  for (const Case& c : cases) {
    // Some texts run to 200,000 digits, too many for a failure message.
    const std::string label = c.text.substr(0, 40);
    const ScannedDecimal d = scanDecimal(c.text);
    EXPECT_EQ(d.range, c.range) << label;
    EXPECT_EQ(d.negative, c.negative) << label;
    // For zero, tiny and huge the range and the sign are the whole result checked.
    if (d.range != Range::inside) continue;
    EXPECT_TRUE(d.top >> 127) << label;  // normalised
    if (c.top == 0) continue;
    EXPECT_TRUE(d.top == c.top) << label;
    EXPECT_EQ(d.exponent, c.exponent) << label;
    EXPECT_EQ(d.sticky, c.sticky) << label;
  }
  // 9.99e4933 lies in [2^16390, 2^16391), 1e-4954 in [2^-16457, 2^-16456).
  EXPECT_EQ(scanDecimal("9.99e4933").exponent, 16390 - 127);
  // The leading bit is bit 127 of top, so the exponent is the number's power of two less 127: here
  // -16457 - 127 = -16584.
  EXPECT_EQ(scanDecimal("1e-4954").exponent, -16457 - 127);
}

TEST(DecimalScan, SoftExtendedRoundsAwkwardNumbersToTheNearestTiesToEven) {
  const auto value = [](std::uint16_t signExponent, std::uint64_t significand) {
    return SoftExtended::fromBits(signExponent, significand);
  };
  // The integer bit is stored in the significand, so exponent 0x3FFF with h is 1 and with h + 1 is
  // 1 + 2^-63.
  constexpr std::uint64_t h = soft::integerBit;
  const SoftExtended one = value(0x3FFF, h), largest = value(0x7FFE, ~0ULL), infinity = SoftExtended::infinity();
  const UInt128 two64 = static_cast<UInt128>(1) << 64;
  struct Case {
    const char* name;
    std::string midpoint;
    SoftExtended below, at, above;  // a hair below, exactly, a hair above
  };
  // A tie goes to the even significand: h is even, so 1 + 2^-64 falls back to 1, while h + 1 is
  // odd, so the next midpoint rises to h + 2. The same rule carries the largest subnormal into the
  // smallest normal, and the largest number into infinity.
  const Case cases[] = {
      {"1 + 2^-64", dyadicDecimal(two64 + 1, -64), one, one, value(0x3FFF, h + 1)},
      {"1 + 3 x 2^-64", dyadicDecimal(two64 + 3, -64), value(0x3FFF, h + 1), value(0x3FFF, h + 2),
       value(0x3FFF, h + 2)},
      {"2^-16446, half the smallest", dyadicDecimal(1, -16446), SoftExtended{}, SoftExtended{}, value(0, 1)},
      {"3 x 2^-16446", dyadicDecimal(3, -16446), value(0, 1), value(0, 2), value(0, 2)},
      {"largest subnormal + 2^-16446", dyadicDecimal(two64 - 1, -16446), value(0, h - 1), value(1, h), value(1, h)},
      {"largest + half a unit", dyadicDecimal(2 * two64 - 1, 16319), largest, infinity, infinity},
  };
  for (const Case& c : cases) {
    // The order below, exact, above must match that of expected, as both are read with the same
    // index.
    const std::string texts[] = {justBelow(c.midpoint, manyDigits), c.midpoint, justAbove(c.midpoint, manyDigits)};
    const SoftExtended expected[] = {c.below, c.at, c.above};
    for (int i = 0; i < 3; ++i) {
      const SoftExtended got = SoftExtended::fromDecimal(texts[i]);
      EXPECT_TRUE(testing::same(got, expected[i]))
          << c.name
          << (i == 0   ? ", below"
              : i == 1 ? ""
                       : ", above")
          << ": " << std::hex << got.signExponent() << ':' << got.significand();
      EXPECT_TRUE(testing::same(SoftExtended::fromDecimal("-" + texts[i]), -expected[i])) << c.name << ", negative";
    }
  }
  // The smallest subnormal exactly: 11,400 significant digits.
  EXPECT_TRUE(testing::same(SoftExtended::fromDecimal(dyadicDecimal(1, -16445)), value(0, 1)));
  // The 64 bits kept end in ...1010 and the rest begins with 1010, more than half a unit, so the
  // last digit rises from A to B.
  EXPECT_TRUE(testing::same(SoftExtended::fromDecimal("0." + std::string(manyDigits, '3')),
                            value(0x3FFD, 0xAAAA'AAAA'AAAA'AAABULL)));
  // The exponent itself does not fit 64 bits; if it wrapped around, the result could be any size.
  EXPECT_TRUE(testing::same(SoftExtended::fromDecimal("1e99999999999999999999"), infinity));
  // A number too small to represent keeps its sign and gives negative zero.
  EXPECT_TRUE(testing::same(SoftExtended::fromDecimal("-1e-99999999999999999999"), value(0x8000, 0)));
}

}  // namespace
}  // namespace common
