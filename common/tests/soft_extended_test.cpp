#include "common/soft_extended.h"

#include <gtest/gtest.h>
#if STATS_HAVE_QUADMATH
#include <quadmath.h>
#endif

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "common/testing/dyadic_decimal.h"
#include "common/testing/extended_operands.h"

namespace common {
namespace {

using testing::ExtendedOperands;
using testing::oneUnitApart;
using testing::same;

std::string show(SoftExtended x) {
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, "%04x:%016llx (%.20Lg)", x.signExponent(),
                static_cast<unsigned long long>(x.significand()), static_cast<long double>(x));
  return buffer;
}

static_assert(SoftExtended(1) + SoftExtended(2) == SoftExtended(3));
static_assert(SoftExtended(0.5) * 4 == 2);
static_assert(SoftExtended(-7) < SoftExtended(0.25));
static_assert(!(SoftExtended::nan() == SoftExtended::nan()));

using Operation = std::function<long double(long double, long double)>;
using SoftOperation = std::function<SoftExtended(SoftExtended, SoftExtended)>;

struct BinaryCase {
  const char* name;
  Operation hardware;
  SoftOperation software;
};

TEST(SoftExtended, ArithmeticIsBitForBitTheHardware) {
  const BinaryCase cases[] = {
      {"+", [](long double a, long double b) { return a + b; }, [](SoftExtended a, SoftExtended b) { return a + b; }},
      {"-", [](long double a, long double b) { return a - b; }, [](SoftExtended a, SoftExtended b) { return a - b; }},
      {"*", [](long double a, long double b) { return a * b; }, [](SoftExtended a, SoftExtended b) { return a * b; }},
      {"/", [](long double a, long double b) { return a / b; }, [](SoftExtended a, SoftExtended b) { return a / b; }},
  };
  constexpr int count = 1'000'000;
  for (const auto& c : cases) {
    ExtendedOperands operands(0x5EED + static_cast<unsigned char>(c.name[0]));
    int wrong = 0;
    for (int i = 0; i < count; ++i) {
      const SoftExtended a = operands.operand();
      const SoftExtended b = operands.operand(&a);
      const SoftExtended expected(c.hardware(static_cast<long double>(a), static_cast<long double>(b)));
      const SoftExtended got = c.software(a, b);
      if (!same(expected, got) && ++wrong <= 5)
        ADD_FAILURE() << show(a) << ' ' << c.name << ' ' << show(b) << ": hardware " << show(expected) << ", software "
                      << show(got);
    }
    EXPECT_EQ(wrong, 0) << c.name;
  }
}

// The 64-bit steps of multiplication and division against 128-bit
// arithmetic: random words and the edges of the divisor's top digit,
// where the estimated quotient digit needs its corrections.
TEST(SoftExtended, WordStepsAreThe128BitProductAndQuotient) {
  ExtendedOperands operands(41);
  const std::uint64_t edges[] = {0,
                                 1,
                                 0xFFFF'FFFFULL,
                                 0x1'0000'0000ULL,
                                 0x8000'0000'0000'0000ULL,
                                 ~0ULL,
                                 0xFFFF'FFFF'0000'0000ULL,
                                 0x8000'0000'FFFF'FFFFULL};
  int wrong = 0;
  for (int i = 0; i < 1'000'000; ++i) {
    const std::uint64_t a = i % 4 == 0 ? edges[operands.next() % 8] : operands.next();
    const std::uint64_t b = i % 4 == 1 ? edges[operands.next() % 8] : operands.next();
    std::uint64_t high = 0, low = 0;
    soft::multiplyWords(a, b, high, low);
    const UInt128 product = static_cast<UInt128>(a) * b;
    wrong += high != static_cast<std::uint64_t>(product >> 64) || low != static_cast<std::uint64_t>(product);

    const std::uint64_t divisor = b | soft::integerBit;
    const std::uint64_t top = a % divisor;
    const UInt128 numerator = (static_cast<UInt128>(top) << 64) | (i % 3 == 0 ? ~0ULL : operands.next());
    std::uint64_t remainder = 0;
    const std::uint64_t quotient = soft::divideWords(top, static_cast<std::uint64_t>(numerator), divisor, remainder);
    if ((quotient != numerator / divisor || remainder != numerator % divisor) && ++wrong <= 5)
      ADD_FAILURE() << std::hex << top << ':' << static_cast<std::uint64_t>(numerator) << " / " << divisor;
  }
  EXPECT_EQ(wrong, 0);
}

TEST(SoftExtended, SquareRootAndRoundingAreBitForBitTheHardware) {
  struct UnaryCase {
    const char* name;
    std::function<long double(long double)> hardware;
    std::function<SoftExtended(SoftExtended)> software;
    int fieldWindow;  // 0: the whole range; else operands of exponent 0 to this
  };
  const UnaryCase cases[] = {
      {"sqrt", [](long double x) { return std::sqrt(x); }, [](SoftExtended x) { return x.squareRoot(); }, 0},
      {"nearbyint", [](long double x) { return std::nearbyint(x); }, [](SoftExtended x) { return x.nearestInteger(); },
       70},
      {"trunc", [](long double x) { return std::trunc(x); }, [](SoftExtended x) { return x.integerPart(); }, 70},
  };
  for (const auto& c : cases) {
    ExtendedOperands operands(77);
    int wrong = 0;
    for (int i = 0; i < 1'000'000; ++i) {
      SoftExtended x = operands.operand();
      if (c.fieldWindow != 0 && x.isFinite() && x != 0)
        x = SoftExtended::fromBits(static_cast<std::uint16_t>((x.signExponent() & 0x8000) |
                                                              (soft::bias - 3 + operands.next() % c.fieldWindow)),
                                   x.significand() | soft::integerBit);
      const SoftExtended expected(c.hardware(static_cast<long double>(x)));
      const SoftExtended got = c.software(x);
      if (!same(expected, got) && ++wrong <= 5)
        ADD_FAILURE() << c.name << ' ' << show(x) << ": hardware " << show(expected) << ", software " << show(got);
    }
    EXPECT_EQ(wrong, 0) << c.name;
  }
}

TEST(SoftExtended, ConversionsFromIntegersDoublesAndBinary128AreExact) {
  ExtendedOperands operands(3);
  for (int i = 0; i < 200'000; ++i) {
    const auto n = static_cast<std::int64_t>(operands.next()) >> (operands.next() % 64);
    ASSERT_TRUE(same(SoftExtended(n), SoftExtended(static_cast<long double>(n)))) << n;
    const auto u = static_cast<std::uint16_t>(operands.next());
    ASSERT_TRUE(same(SoftExtended(u), SoftExtended(static_cast<long double>(u))));
    double d;
    const std::uint64_t bits = operands.next();
    std::memcpy(&d, &bits, sizeof d);
    ASSERT_TRUE(same(SoftExtended(d), SoftExtended(static_cast<long double>(d)))) << d;
    EXPECT_EQ(static_cast<std::int64_t>(SoftExtended(n)), n);

    // Every extended real is a binary128 value; a binary128 value rounds
    // to the extended real as the compiler's conversion does.
    const SoftExtended x = operands.operand();
    const auto wide = static_cast<__float128>(static_cast<long double>(x));
    UInt128 wideBits;
    std::memcpy(&wideBits, &wide, sizeof wideBits);
    ASSERT_TRUE(same(SoftExtended::fromBinary128(wideBits), x)) << show(x);
    if (!x.isNan()) {
      ASSERT_EQ(x.toBinary128(), wideBits) << show(x);
    }
    const UInt128 random = (static_cast<UInt128>(operands.next()) << 64) | operands.next();
    __float128 q;
    std::memcpy(&q, &random, sizeof q);
    ASSERT_TRUE(same(SoftExtended::fromBinary128(random), SoftExtended(static_cast<long double>(q))));
  }
}

#if STATS_HAVE_QUADMATH
// The reference for ln and exp: binary128 (113 bits) rounded to 64 bits,
// unless its 49 further bits lie within two units of the midpoint between
// two extended reals: then binary128 cannot tell the direction.
bool reference(__float128 (*f)(__float128), SoftExtended x, SoftExtended& result) {
  const __float128 r = f(static_cast<__float128>(static_cast<long double>(x)));
  UInt128 bits;
  std::memcpy(&bits, &r, sizeof bits);
  result = SoftExtended::fromBinary128(bits);
  const auto below = static_cast<std::int64_t>(bits & ((static_cast<UInt128>(1) << 49) - 1));
  return std::abs(below - (std::int64_t{1} << 48)) > 2;
}

TEST(SoftExtended, LogarithmAndExponentialAreCorrectlyRounded) {
  struct FunctionCase {
    const char* name;
    long double (*library)(long double);
    __float128 (*wide)(__float128);
    std::function<SoftExtended(SoftExtended)> software;
    std::function<SoftExtended(ExtendedOperands&)> operand;
  };
  const FunctionCase cases[] = {
      {"ln", logl, logq, [](SoftExtended x) { return x.log(); },
       [](ExtendedOperands& o) {
         const SoftExtended x = o.operand();
         // Half over the whole range, half close to 1.
         if (o.next() % 2 == 0) return x.abs();
         return SoftExtended(1) + SoftExtended::fromBits(static_cast<std::uint16_t>((x.signExponent() & 0x8000) |
                                                                                    (soft::bias - 1 - o.next() % 64)),
                                                         x.significand() | soft::integerBit);
       }},
      {"exp", expl, expq, [](SoftExtended x) { return x.exp(); },
       [](ExtendedOperands& o) {
         const SoftExtended x = o.operand();
         if (!x.isFinite() || x == 0) return x;
         return SoftExtended::fromBits(
             static_cast<std::uint16_t>((x.signExponent() & 0x8000) | (soft::bias - 70 + o.next() % 84)),
             x.significand() | soft::integerBit);
       }},
  };
  constexpr int count = 100'000;
  for (const auto& c : cases) {
    ExtendedOperands operands(11);
    int wrong = 0, lastBitFromLibrary = 0, moreFromLibrary = 0, undecided = 0;
    for (int i = 0; i < count; ++i) {
      const SoftExtended x = c.operand(operands);
      const SoftExtended got = c.software(x);
      SoftExtended expected;
      if (!reference(c.wide, x, expected)) {
        ++undecided;
        continue;
      }
      if (!same(expected, got) && ++wrong <= 5)
        ADD_FAILURE() << c.name << ' ' << show(x) << ": reference " << show(expected) << ", software " << show(got);
      const SoftExtended library(c.library(static_cast<long double>(x)));
      if (!same(library, got)) {
        const bool lastBit = oneUnitApart(library, got);
        ++(lastBit ? lastBitFromLibrary : moreFromLibrary);
      }
    }
    EXPECT_EQ(wrong, 0) << c.name;
    std::printf(
        "%s: %d of %d operands differ from the C library in the last bit, %d by more; %d too close to a "
        "midpoint for binary128\n",
        c.name, lastBitFromLibrary, count, moreFromLibrary, undecided);
  }
}
#else
TEST(SoftExtended, LogarithmAndExponentialAreCorrectlyRounded) {
  GTEST_SKIP() << "the binary128 reference (libquadmath) comes with g++ only";
}
#endif

SoftExtended fromStrtold(const std::string& s) { return SoftExtended(std::strtold(s.c_str(), nullptr)); }

TEST(SoftExtended, DecimalInputIsTheNearestValue) {
  const char* const fixed[] = {"0.00005",
                               "0.99995",
                               "1415",
                               "0.5",
                               "-0.001",
                               "1e4932",
                               "1.2e4932",
                               "3e-4951",
                               "1e-4951",
                               "2e-4951",
                               "0.1",
                               "123456789012345678901234567890",
                               "1E-20",
                               "5e-1",
                               "0",
                               "-0.000000",
                               "1.18973149535723176502e4932"};
  for (const char* s : fixed) EXPECT_TRUE(same(SoftExtended::fromDecimal(s), fromStrtold(s))) << s;

  ExtendedOperands operands(5);
  int wrong = 0;
  for (int i = 0; i < 20'000; ++i) {
    std::string s = operands.next() % 2 ? "-" : "";
    const int digits = 1 + static_cast<int>(operands.next() % 25);
    const int point = static_cast<int>(operands.next() % (digits + 1));
    for (int d = 0; d < digits; ++d) {
      if (d == point && d > 0) s += '.';
      s += static_cast<char>('0' + operands.next() % 10);
    }
    const std::uint64_t e = operands.next() % 20;
    if (e < 2) {
      s += "e" + std::to_string(static_cast<int>(operands.next() % 9900) - 4960);
    } else if (e < 12) {
      s += "E" + std::to_string(static_cast<int>(operands.next() % 60) - 30);
    }
    if (!same(SoftExtended::fromDecimal(s), fromStrtold(s)) && ++wrong <= 5)
      ADD_FAILURE() << s << ": strtold " << show(fromStrtold(s)) << ", software " << show(SoftExtended::fromDecimal(s));
  }
  // Exact midpoints between neighbours, and just beside them: ties to even.
  for (int i = 0; i < 5'000; ++i) {
    SoftExtended x = operands.operand();
    if (!x.isFinite()) continue;
    const bool moderate = operands.next() % 16 != 0;  // mostly of moderate size: fewer digits
    if (moderate)
      x = SoftExtended::fromBits(
          static_cast<std::uint16_t>((x.signExponent() & 0x8000) | (soft::bias - 80 + operands.next() % 160)),
          x.significand() | soft::integerBit);
    // The midpoint of the magnitudes of x and its neighbour above, exactly.
    const SoftExtended next(std::nextafterl(static_cast<long double>(x), HUGE_VALL));
    if (next.isInfinite()) continue;
    const soft::Unpacked a = x.abs().unpack(), b = next.abs().unpack();
    const int lowest =
        std::min(a.significand != 0 ? a.exponent : b.exponent, b.significand != 0 ? b.exponent : a.exponent);
    auto aligned = [lowest](const soft::Unpacked& u) {
      return u.significand == 0 ? UInt128{0} : static_cast<UInt128>(u.significand) << (u.exponent - lowest);
    };
    const UInt128 sum = aligned(a) + aligned(b);
    const std::string sign = x.isNegative() && next.isNegative() ? "-" : "";
    const std::string s = sign + testing::dyadicDecimal(sum, lowest - 1);
    const std::string beside = sign + testing::justAbove(testing::dyadicDecimal(sum, lowest - 1), 1);
    // A hair beyond the midpoint: the neighbour of larger magnitude.
    if (!same(SoftExtended::fromDecimal(beside), x.abs() < next.abs() ? next : x) && ++wrong <= 5)
      ADD_FAILURE() << beside.substr(0, 60) << "...: " << show(SoftExtended::fromDecimal(beside));
    for (const std::string& t : {s, beside}) {
      if (!same(SoftExtended::fromDecimal(t), fromStrtold(t)) && ++wrong <= 5)
        ADD_FAILURE() << t.substr(0, 60) << "...: strtold " << show(fromStrtold(t)) << ", software "
                      << show(SoftExtended::fromDecimal(t));
    }
  }
  EXPECT_EQ(wrong, 0);
}

TEST(SoftExtended, DecimalDigitsAreThoseOfTheCLibrary) {
  ExtendedOperands operands(9);
  int wrong = 0;
  for (int i = 0; i < 200'000; ++i) {
    SoftExtended x = operands.operand();
    if (!x.isFinite() || x == 0) continue;
    // Mostly of moderate size; the whole range costs long divisions.
    if (i % 512 != 0)
      x = SoftExtended::fromBits(
          static_cast<std::uint16_t>((x.signExponent() & 0x8000) | (soft::bias - 200 + operands.next() % 400)),
          x.significand() | soft::integerBit);
    // 18 digits as the programs show them; few digits for exact ties.
    const int significant = i % 3 == 0 ? 1 + static_cast<int>(operands.next() % 6) : 18;
    char buffer[80];
    std::snprintf(buffer, sizeof buffer, "%.*Le", significant - 1, std::fabs(static_cast<long double>(x)));
    std::string expected;
    const char* p = buffer;
    for (; *p != 'e'; ++p)
      if (*p >= '0' && *p <= '9') expected += *p;
    const int expectedExponent = std::atoi(p + 1) + 1;
    std::string digits;
    int exponent10 = 0;
    x.decimalDigits(significant, digits, exponent10);
    if ((digits != expected || exponent10 != expectedExponent) && ++wrong <= 5)
      ADD_FAILURE() << show(x) << " to " << significant << ": C library " << expected << " e" << expectedExponent
                    << ", software " << digits << " e" << exponent10;
  }
  EXPECT_EQ(wrong, 0);
}

}  // namespace
}  // namespace common
