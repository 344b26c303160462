/*
 * Checks a six-byte floating point type for its byte layout, decimal input, arithmetic,
 * conversions, comparisons and text output. Expected values are built from a significand and a
 * power of two, so they do not depend on the decimal conversion under test. Hand-made cases pin
 * down halves and the ends of the range, and random operands are compared with an exact reference
 * that returns an empty text when a result is correctly rounded. Two rules run through all of it:
 * halves go away from zero, and results too small become zero while results too large raise a
 * runtime error.
 */
#include "heiltest/six_byte_real.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "common/errors.h"
#include "common/testing/dyadic_decimal.h"
#include "heiltest/tests/exact_reference.h"

namespace heiltest {
namespace {

namespace ref = reference;
using Bytes = SixByteReal::Bytes;

// The significand of a nonzero value has 40 bits with the top one set, so it runs from hidden,
// 2^39, to fullSignificand, 2^40 - 1.
constexpr std::uint64_t hidden = SixByteReal::hiddenBit;
constexpr std::uint64_t fullSignificand = (std::uint64_t{1} << 40) - 1;

// Gives significand * 2^exponent, the exponent being that of the lowest bit: 1 is value(hidden,
// -39). The significand need not have its top bit set; value(1, -40) is simply 2^-40.
SixByteReal value(std::uint64_t significand, int exponent, bool negative = false) {
  return SixByteReal::fromParts(negative, significand, exponent);
}
SixByteReal dec(const char* text) { return SixByteReal::fromDecimal(common::fromUtf8(text)); }

const SixByteReal smallest = value(hidden, -167);        // 2^-128
const SixByteReal largest = value(fullSignificand, 87);  // (2^40 - 1) * 2^87, just below 2^127

// Tests compare these strings instead of the values so that a failure prints the exact significand
// and exponent, which a decimal rendering could blur.
std::string show(const SixByteReal& r) {
  char buffer[80];
  std::snprintf(buffer, sizeof buffer, "%s%llu*2^%d", r.isNegative() ? "-" : "",
                static_cast<unsigned long long>(r.significand()), r.unitExponent());
  return buffer;
}

// Returns 0 when f ends normally. An exception of another type is not caught and fails the test.
int errorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const common::RuntimeError& e) {
    return e.code();
  }
  return 0;
}

TEST(SixByteRealLayout, BytesAreExponentThenFractionFromItsLowByteWithTheSignOnTop) {
  const struct {
    SixByteReal value;
    Bytes bytes;
  } cases[] = {
      {SixByteReal{}, {0, 0, 0, 0, 0, 0}},
      {SixByteReal{1}, {0x81, 0, 0, 0, 0, 0}},
      {SixByteReal{-1}, {0x81, 0, 0, 0, 0, 0x80}},
      {SixByteReal{3}, {0x82, 0, 0, 0, 0, 0x40}},
      {SixByteReal{-10}, {0x84, 0, 0, 0, 0, 0xA0}},
      {dec("0.5"), {0x80, 0, 0, 0, 0, 0}},
      {dec("0.1"), {0x7D, 0xCD, 0xCC, 0xCC, 0xCC, 0x4C}},
      {SixByteReal{32767}, {0x8F, 0x00, 0x00, 0x00, 0xFE, 0x7F}},
      {smallest, {0x01, 0, 0, 0, 0, 0}},
      {largest, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.value.bytes(), c.bytes) << show(c.value);
    EXPECT_EQ(SixByteReal::fromBytes(c.bytes), c.value);
  }
}

TEST(SixByteRealLayout, AnExponentByteOfZeroIsZeroWhateverTheOtherBytes) {
  const SixByteReal oddZero = SixByteReal::fromBytes({0, 0x12, 0x34, 0, 0, 0x80});
  EXPECT_TRUE(oddZero.isZero());
  EXPECT_FALSE(oddZero.isNegative());
  EXPECT_EQ(oddZero, SixByteReal{});
  // The stray fraction bits must not leak into a sum.
  EXPECT_EQ(oddZero + SixByteReal{2}, SixByteReal{2});
  // Negating zero gives six zero bytes, so there is no negative zero.
  EXPECT_EQ((-SixByteReal{}).bytes(), (Bytes{0, 0, 0, 0, 0, 0}));
}

TEST(SixByteRealConstants, ThresholdsAreTheNearestValuesToTheirDecimals) {
  const SixByteReal scale = dec("1E-30");
  EXPECT_EQ(scale.significand(), 696898287454u);
  EXPECT_EQ(scale.unitExponent(), -139);
  char text[40];
  // Fifteen digits show that the stored threshold lies slightly below its decimal, which matters
  // when a value is compared with it.
  std::snprintf(text, sizeof text, "%.14LE", scale.toLongDouble());
  EXPECT_STREQ(text, "9.99999999999882E-31");

  const SixByteReal print = dec("4E-5");
  std::snprintf(text, sizeof text, "%.14LE", print.toLongDouble());
  EXPECT_STREQ(text, "3.99999999999845E-05");
  // The reference takes the decimal as an exact fraction, numerator and denominator, together with
  // the value and error code obtained.
  EXPECT_EQ("", ref::checkRounded(ref::decimal(false, 4, -5).num, ref::decimal(false, 4, -5).den, {print, 0}));
  // The same value in other notations.
  EXPECT_EQ(dec("0.00004"), print);
  EXPECT_EQ(dec("40e-6"), print);
  EXPECT_EQ(dec("0.000000000000000000000000000001"), scale);
}

TEST(SixByteRealDecimal, NotationsOfTheSameNumberGiveTheSameValue) {
  EXPECT_EQ(dec("12"), SixByteReal{12});
  EXPECT_EQ(dec("12.0"), SixByteReal{12});
  EXPECT_EQ(dec("1.2E1"), SixByteReal{12});
  EXPECT_EQ(dec("+1.2e+1"), SixByteReal{12});
  EXPECT_EQ(dec("0012.000"), SixByteReal{12});
  EXPECT_EQ(dec("-120E-1"), SixByteReal{-12});
  EXPECT_EQ(dec("0.05"), dec("5E-2"));
  EXPECT_TRUE(dec("0").isZero());
  EXPECT_TRUE(dec("-0.0E5").isZero());
  // A zero stays zero whatever its exponent; with a nonzero digit such an exponent overflows.
  EXPECT_TRUE(dec("0E999999999999").isZero());
}

TEST(SixByteRealDecimal, HalvesBetweenNeighboursGoAwayFromZero) {
  // 2^40 + 1 lies halfway between 2^40 and 2^40 + 2: away from zero gives
  // 2^40 + 2 (the even significand would be 2^40).
  EXPECT_EQ(dec("1099511627777"), value(hidden + 1, 1));
  EXPECT_EQ(dec("-1099511627777"), value(hidden + 1, 1, true));
  // Digits far behind the point still decide: just under 2^40 + 1 goes down to 2^40, and exactly
  // on it or just above goes up.
  EXPECT_EQ(dec("1099511627776.99999999999999999999"), value(hidden, 1));
  EXPECT_EQ(dec("1099511627777.00000000000000000001"), value(hidden + 1, 1));
  // 1 + 2^-40 exactly, half a unit above 1.
  EXPECT_EQ(dec("1.0000000000009094947017729282379150390625"), value(hidden + 1, -39));
  // One less in the fortieth decimal is enough to fall below the half and round down to 1.
  EXPECT_EQ(dec("1.0000000000009094947017729282379150390624"), SixByteReal{1});
}

TEST(SixByteRealDecimal, RangeEndsFlushToZeroOrOverflow) {
  EXPECT_TRUE(dec("1E-39").isZero());
  EXPECT_TRUE(dec("2.9E-39").isZero());
  EXPECT_EQ(dec("2.9387358770557187699218413430556141945466638919302188037718792656960431486368179E-39"), smallest);
  // Below 2^-128 the half unit is 2^-169, about 1.3E-51. This number is some 2E-53 short of 2^-128
  // and rounds up to it; the next one is short by about 6E-50 and becomes zero.
  EXPECT_EQ(dec("2.9387358770557E-39"), smallest);  // just below 2^-128, rounds up to it
  EXPECT_TRUE(dec("2.93873587705E-39").isZero());   // farther below than half a unit
  EXPECT_TRUE(dec("1E-99999").isZero());
  EXPECT_EQ(dec("170141183460314489226776631181521715200"), largest);
  EXPECT_EQ(dec("170141183460391860479231967448702910463"), largest);  // a hair below half a unit above
  // Exactly 2^127 - 2^86, half a unit above the largest value. Away from zero means 2^127, which
  // is out of range, while the integer one lower still rounds down.
  EXPECT_EQ(errorOf([] { dec("170141183460391860479231967448702910464"); }), common::errorOverflow);
  EXPECT_EQ(errorOf([] { dec("1.8E38"); }), common::errorOverflow);
  EXPECT_EQ(errorOf([] { dec("-1E39"); }), common::errorOverflow);
  EXPECT_EQ(errorOf([] { dec("1E99999999999"); }), common::errorOverflow);
  const auto q = ref::decimal(false, 17, 37);
  EXPECT_EQ("", ref::checkRounded(q.num, q.den, ref::outcomeOf([] { return dec("1.7E38"); })));
}

// Midpoints between neighbours and the ends of the range, exactly and a
// hair (100,000 digits further) below and above them: halves go away from
// zero, so only the hair below rounds down.
TEST(SixByteRealDecimal, AwkwardNumbersWithManyDigits) {
  using common::testing::dyadicDecimal;
  constexpr int manyDigits = 100'000;
  constexpr std::uint64_t two40 = std::uint64_t{1} << 40;
  // below is the result for the number just under the midpoint, atAndAbove the one for the
  // midpoint and the number just over it. With overflowAbove set, those two must raise the
  // overflow error and atAndAbove is not looked at.
  struct Case {
    const char* name;
    std::string midpoint;
    SixByteReal below, atAndAbove;
    bool overflowAbove = false;
  };
  // A midpoint is the sum of two neighbouring significands at half their unit. For 0.1 the
  // neighbours end in CC and CD, and CC + CD is 2 * CD - 1, with the exponent going from -43 to
  // -44.
  const Case cases[] = {
      {"1 + 2^-40", dyadicDecimal(two40 + 1, -40), SixByteReal{1}, value(hidden + 1, -39)},
      {"2^40 + 1", dyadicDecimal(two40 + 1, 0), value(hidden, 1), value(hidden + 1, 1)},
      {"0.1 between neighbours", dyadicDecimal(2 * 0xCCCC'CCCC'CDULL - 1, -44), value(0xCCCC'CCCC'CCULL, -43),
       value(0xCCCC'CCCC'CDULL, -43)},
      {"2^-128 - 2^-169", dyadicDecimal(2 * two40 - 1, -169), SixByteReal{}, smallest},
      {"largest + half a unit", dyadicDecimal(2 * two40 - 1, 86), largest, SixByteReal{}, true},
  };
  for (const Case& c : cases) {
    const std::string below = common::testing::justBelow(c.midpoint, manyDigits);
    const std::string above = common::testing::justAbove(c.midpoint, manyDigits);
    EXPECT_EQ(show(dec(below.c_str())), show(c.below)) << c.name << ", below";
    // The sign must not change the rounding of the magnitude, so the mirrored number gives the
    // mirrored result.
    EXPECT_EQ(show(dec(("-" + below).c_str())), show(-c.below)) << c.name << ", below, negative";
    for (const std::string& text : {c.midpoint, above}) {
      if (c.overflowAbove) {
        EXPECT_EQ(errorOf([&] { dec(text.c_str()); }), common::errorOverflow) << c.name;
      } else {
        EXPECT_EQ(show(dec(text.c_str())), show(c.atAndAbove)) << c.name;
      }
    }
  }
  // The operand of 100,000 digits: the nearest value to 1/3.
  EXPECT_EQ(show(dec(("0." + std::string(manyDigits, '3')).c_str())), show(value(0xAA'AAAA'AAABULL, -41)));
  EXPECT_EQ(show(dec((std::string(manyDigits, '0') + "4E-5").c_str())), show(dec("4E-5")));
}

TEST(SixByteRealDecimal, RandomDecimalsRoundToTheNearestValue) {
  // The fixed seed makes a failure repeatable.
  std::mt19937_64 random(20240601);
  for (int i = 0; i < 3000; ++i) {
    // Shifting by 0 to 63 bits gives short and long digit strings alike; unshifted, nearly all
    // would have 19 or 20 digits.
    const std::uint64_t digits = random() >> (random() % 64);
    // Exponents from -60 to 29 with up to 20 digits reach past both ends of the range, so
    // underflow and overflow are checked as well.
    const int power10 = static_cast<int>(random() % 90) - 60;
    const bool negative = random() % 2 == 0;
    const std::string text = (negative ? "-" : "") + std::to_string(digits) + "E" + std::to_string(power10);
    const auto q = ref::decimal(negative, digits, power10);
    EXPECT_EQ("", ref::checkRounded(q.num, q.den, ref::outcomeOf([&] { return dec(text.c_str()); }))) << text;
  }
}

// Rounding of the four operations at constructed halves and range ends.
TEST(SixByteRealArithmetic, ExactHalvesRoundAwayFromZero) {
  const SixByteReal one{1};
  const SixByteReal halfUnitOfOne = value(1, -40);  // 2^-40: half the unit of [1, 2)
  // The unit halves below a power of two: it is 2^-39 above 1 but 2^-40 just under it. So 1 -
  // 2^-41 is a tie and returns to 1, while taking off 3 * 2^-42 passes the tie and gives 1 -
  // 2^-40. In (2^40 - 1) + 1/2 the rounding carries into a 41st bit, and the exponent has to go up
  // by one.
  const struct {
    const char* name;
    SixByteReal got;
    SixByteReal expected;
  } cases[] = {
      {"1 + 2^-40", one + halfUnitOfOne, value(hidden + 1, -39)},
      {"-1 - 2^-40", -one - halfUnitOfOne, value(hidden + 1, -39, true)},
      {"1 - 2^-41 (half a unit below 1)", one - value(1, -41), one},
      {"1 - 3 * 2^-42 (three quarters of a unit below 1)", one - value(3, -42), value(fullSignificand, -40)},
      {"(2^40 - 1) + 1/2", SixByteReal::fromParts(false, fullSignificand, 0) + dec("0.5"), value(hidden, 1)},
      {"(2^39 + 1) * 3 = 3*2^39 + 3 needs 41 bits", value(hidden + 1, 0) * SixByteReal{3},
       value(3 * (hidden / 2) + 2, 1)},
      {"(2^40 - 1)^2: just below half, rounds down", value(fullSignificand, 0) * value(fullSignificand, 0),
       value(fullSignificand - 1, 40)},
      {"1 / 3", one / SixByteReal{3}, value(0xAAAA'AAAA'ABull, -41)},
      {"-2 / 3", SixByteReal{-2} / SixByteReal{3}, value(0xAAAA'AAAA'ABull, -40, true)},
      {"x - x", SixByteReal{7} - SixByteReal{7}, SixByteReal{}},
  };
  for (const auto& c : cases) EXPECT_EQ(show(c.got), show(c.expected)) << c.name;
}

TEST(SixByteRealArithmetic, BelowTheSmallestMagnitudeIsZero) {
  const SixByteReal half = dec("0.5");
  // A result below the range becomes zero without an error, unlike one above it.
  EXPECT_TRUE((smallest * half).isZero());
  EXPECT_TRUE((smallest / SixByteReal{2}).isZero());
  EXPECT_TRUE((-smallest / SixByteReal{3}).isZero());
  // 2^-128 - 2^-168: a 40-bit value, but below the range.
  EXPECT_TRUE((smallest * value(fullSignificand, -40)).isZero());
  // 2^-128 - 2^-206 rounds up to the smallest magnitude and stays.
  EXPECT_EQ(value(hidden + 1, -167) * value(fullSignificand - 1, -40), smallest);
  // The difference of two neighbours at the bottom is 2^-167.
  EXPECT_TRUE((value(hidden + 1, -167) - smallest).isZero());
  // Building a value from its parts follows the same rule: 2^-167 is below 2^-128 and becomes
  // zero.
  EXPECT_TRUE(value(1, -167).isZero());
}

TEST(SixByteRealArithmetic, RuntimeErrors) {
  const struct {
    const char* name;
    // Wrapped in a function so that the operation runs inside errorOf, not while the table is
    // being built.
    std::function<void()> operation;
    int code;
  } cases[] = {
      {"largest * 2", [] { largest* SixByteReal{2}; }, common::errorOverflow},
      {"largest + largest", [] { largest + largest; }, common::errorOverflow},
      {"largest + half its unit", [] { largest + value(1, 86); }, common::errorOverflow},
      {"largest + a quarter of its unit", [] { largest + value(1, 85); }, 0},
      {"-largest - largest", [] { -largest - largest; }, common::errorOverflow},
      {"largest / 0.5", [] { largest / dec("0.5"); }, common::errorOverflow},
      {"1 / smallest", [] { SixByteReal{1} / smallest; }, common::errorOverflow},
      {"1 / 0", [] { SixByteReal{1} / SixByteReal{}; }, common::errorDivisionByZero},
      {"0 / 0", [] { SixByteReal{} / SixByteReal{}; }, common::errorDivisionByZero},
  };
  for (const auto& c : cases) EXPECT_EQ(errorOf(c.operation), c.code) << c.name;
}

TEST(SixByteRealConversion, TruncCutsTowardZeroAndRoundTakesHalvesAwayFromZero) {
  // A result outside 32-bit signed stands for runtime error 207.
  const struct {
    const char* text;
    // Wider than the 32-bit results, so that a row can name a value just outside, such as
    // 2147483648, and thereby ask for the error.
    std::int64_t trunc, round;
  } cases[] = {
      {"0", 0, 0},
      {"0.4", 0, 0},
      {"0.5", 0, 1},
      {"-0.5", 0, -1},
      {"2.5", 2, 3},
      {"3.5", 3, 4},
      {"-2.5", -2, -3},
      {"2.4999", 2, 2},
      {"-7.9", -7, -8},
      {"1E-30", 0, 0},
      {"32767", 32767, 32767},
      {"2147483647", 2147483647, 2147483647},
      {"2147483647.25", 2147483647, 2147483647},
      {"2147483647.5", 2147483647, 2147483648},
      {"2147483648", 2147483648, 2147483648},
      {"-2147483648", -2147483648, -2147483648},
      {"-2147483648.4", -2147483648, -2147483648},
      {"-2147483648.5", -2147483648, -2147483649},
      {"-2147483649", -2147483649, -2147483649},
      {"1E20", 100000000000000000, 100000000000000000},
  };
  // Both ends of the range count as valid. Rounding can leave it where cutting does not:
  // 2147483647.5 cuts to 2147483647 but rounds to 2147483648.
  auto expected = [](std::int64_t v) { return v < INT32_MIN || v > INT32_MAX ? common::errorInvalidOperation : 0; };
  for (const auto& c : cases) {
    const SixByteReal r = dec(c.text);
    ASSERT_EQ(errorOf([&] { r.trunc(); }), expected(c.trunc)) << c.text;
    ASSERT_EQ(errorOf([&] { r.round(); }), expected(c.round)) << c.text;
    // The value is compared only where no error is due, since the call would otherwise throw.
    if (expected(c.trunc) == 0) {
      EXPECT_EQ(r.trunc(), c.trunc) << c.text;
    }
    if (expected(c.round) == 0) {
      EXPECT_EQ(r.round(), c.round) << c.text;
    }
  }
  EXPECT_TRUE(dec("3").isWhole());
  EXPECT_TRUE(dec("1E30").isWhole());
  EXPECT_TRUE(dec("0").isWhole());
  EXPECT_FALSE(dec("2.5").isWhole());
  EXPECT_FALSE(dec("1E-30").isWhole());
  // This is 2^39 - 1/2, the largest value that can still hold a fraction. From 2^39 on the unit is
  // at least 1, so the next number is already whole once it is stored.
  EXPECT_FALSE(dec("549755813887.5").isWhole());
  EXPECT_TRUE(dec("1099511627775.5").isWhole());  // rounds to 1099511627776
}

TEST(SixByteRealComparison, ComparisonsAreExact) {
  const SixByteReal one{1};
  const SixByteReal nextAboveOne = value(hidden + 1, -39);
  EXPECT_LT(one, nextAboveOne);
  // For negative values the larger magnitude is the smaller number, so the order of the magnitudes
  // turns round.
  EXPECT_GT(-one, -nextAboveOne);
  EXPECT_LT(-smallest, SixByteReal{});
  EXPECT_LT(SixByteReal{}, smallest);
  EXPECT_LT(value(fullSignificand, -40), one);
  EXPECT_LT(-largest, -one);
  // 0.1 is stored as 879609302221 * 2^-43. Ten times that is (2^43 + 2) * 2^-43, or 1 + 2^-42,
  // less than half a unit above 1.
  EXPECT_EQ(dec("0.1") * SixByteReal{10}, one);  // the rounding happens to land on 1
  // The difference comes to 879609302221.5 * 2^-42, a half that rounds away to 879609302222, while
  // 0.2 is stored with 879609302221.
  EXPECT_NE(dec("0.3") - dec("0.1"), dec("0.2"));
  EXPECT_LE(dec("0.05"), dec("5E-2"));
  EXPECT_GE(dec("0.05"), dec("5E-2"));
}

TEST(SixByteRealText, ElevenSignificantDigitsThenFixedNotation) {
  // The width is a minimum filled with blanks on the left: 219 in a field of two keeps its three
  // digits. Past the eleventh digit zeros are written, so 123456789012 ends in 10. A negative
  // value that rounds to zero keeps its sign, as in -0.00.
  const struct {
    SixByteReal value;
    int width, decimals;
    const char* expected;
  } cases[] = {
      {SixByteReal{263} / SixByteReal{100}, 5, 2, " 2.63"},
      {SixByteReal{10000} / SixByteReal{100}, 5, 2, "100.00"},
      {SixByteReal{0} / SixByteReal{100}, 5, 2, " 0.00"},
      {SixByteReal{5} / SixByteReal{100}, 5, 2, " 0.05"},
      {SixByteReal{5}, 2, 0, " 5"},
      {SixByteReal{219}, 2, 0, "219"},
      {SixByteReal{32767}, 2, 0, "32767"},
      // 5E-5 is stored a little below; at 11 digits it is 5.0000000000E-5,
      // and the fifth decimal 5 rounds up.
      {dec("0.00005"), 12, 4, "      0.0001"},
      {dec("-0.001"), 6, 2, " -0.00"},
      {dec("0.125"), 0, 2, "0.13"},
      {dec("1E-30"), 0, 3, "0.000"},
      {dec("2.5"), 0, 0, "3"},
      {dec("123456789012"), 0, 0, "123456789010"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(common::toUtf8(c.value.toText(c.width, c.decimals)), c.expected) << show(c.value);
}

// Random operands checked against the exact reference.
class SixByteRealRandom : public ::testing::Test {
 protected:
  // Returns a value of either sign with a magnitude from 2^-exponentSpread to just under
  // 2^(exponentSpread + 1), limited to the range of the type. It is never zero, because the top
  // bit of the significand is always set.
  SixByteReal operand(int exponentSpread) {
    const std::uint64_t fraction = random_() & (hidden - 1);
    // Significands near the ends of the binade make the halves and carries.
    const std::uint64_t significand = random_() % 4 == 0 ? hidden + (random_() % 4) : hidden | fraction;
    const int exponent =
        static_cast<int>(random_() % static_cast<std::uint64_t>(2 * exponentSpread + 1)) - exponentSpread - 39;
    // With a spread of 130 the exponent can be -169 to 91; the clamp brings it to -167 to 87,
    // where a full significand neither vanishes nor overflows.
    return value(significand, std::clamp(exponent, -167, 87), random_() % 2 == 0);
  }
  // GoogleTest builds a new fixture for each test, so each starts from the same seed, whichever
  // tests run before it.
  std::mt19937_64 random_{77};
};

TEST_F(SixByteRealRandom, SumsProductsAndQuotientsAreCorrectlyRounded) {
  for (int i = 0; i < 20000; ++i) {
    // With 60, operands stay below 2^61 and their products below 2^122, inside the range. With
    // 130, results also fall outside it, and the errors and zeros are compared too.
    const int spread = i % 3 == 0 ? 130 : 60;
    const SixByteReal a = operand(spread);
    SixByteReal b = operand(spread);
    // The added operand is below 8 in magnitude, so a + b cancels nearly all leading bits, or all
    // of them when a is so large that the addend is lost in rounding.
    if (i % 5 == 0) b = -(a + operand(2));  // near cancellation
    const auto ea = ref::exact(a), eb = ref::exact(b);
    EXPECT_EQ("", ref::checkRounded(ref::sum(ea, eb), ref::outcomeOf([&] { return a + b; })))
        << show(a) << " + " << show(b);
    EXPECT_EQ("", ref::checkRounded(ref::sum(ea, ref::negate(eb)), ref::outcomeOf([&] { return a - b; })))
        << show(a) << " - " << show(b);
    EXPECT_EQ("", ref::checkRounded(ref::product(ea, eb), ref::outcomeOf([&] { return a * b; })))
        << show(a) << " * " << show(b);
    // Operands drawn directly are not zero, but the sum above can cancel completely.
    if (!b.isZero()) {
      // a / b = (a * sign(b)) / |b|.
      ref::Dyadic num = ea;
      if (b.isNegative()) num = ref::negate(num);
      EXPECT_EQ("", ref::checkRounded(num, ref::magnitudeOf(eb), ref::outcomeOf([&] { return a / b; })))
          << show(a) << " / " << show(b);
    }
  }
}

TEST_F(SixByteRealRandom, ComparisonsAgreeWithTheExactValues) {
  for (int i = 0; i < 5000; ++i) {
    // The small spread keeps the exponents close, so that the significands often decide the order.
    const SixByteReal a = operand(3);
    // Two random values are hardly ever equal, so every fourth pair is made equal to exercise that
    // outcome.
    const SixByteReal b = i % 4 == 0 ? a : operand(3);
    const auto ea = ref::exact(a), eb = ref::exact(b);
    const ref::Dyadic difference = ref::sum(ea, ref::negate(eb));
    // The sign of the exact difference, as -1, 0 or 1, is what the comparison has to reproduce.
    const int expected = difference.magnitude.isZero() ? 0 : difference.negative ? -1 : 1;
    const auto got = a <=> b;
    EXPECT_EQ(got < 0 ? -1 : got > 0 ? 1 : 0, expected) << show(a) << " <=> " << show(b);
  }
}

}  // namespace
}  // namespace heiltest
