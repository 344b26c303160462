#include "common/soft_extended.h"

#include <gtest/gtest.h>
#if STATS_HAVE_QUADMATH
#include <quadmath.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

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

// x * k and x / k for a whole k against the hardware's x * k and x / k.
// Besides random operands and k of every length: products that are exact
// ties and their neighbours, quotients next to a midpoint (those of
// significands just off k times a 65-bit odd number; an exact quotient
// tie needs a subnormal result), results next to a power of two, where
// rounding up carries into the exponent, and the ends of the range:
// products that overflow, quotients and products in the subnormals.
namespace whole {

struct Operands {
  SoftExtended x;
  std::uint32_t k;
};

int bitLength(UInt128 v) { return 128 - soft::leadingZeros(v); }

// k of any length from 0 to 32 bits, now and then one of the edges.
std::uint32_t anyWhole(ExtendedOperands& o) {
  constexpr std::uint32_t edges[] = {0, 1, 2, 3, 10, 32767, 65535, 0x7FFF'FFFF, 0x8000'0000, 0xFFFF'FFFF};
  if (o.next() % 8 == 0) return edges[o.next() % std::size(edges)];
  return static_cast<std::uint32_t>(o.next() >> (32 + o.next() % 33 % 32)) | (o.next() % 5 == 0 ? 1 : 0);
}

// A significand with a random exponent field: mostly near 1, else at
// either end of the range, or (its top bits) as a subnormal.
SoftExtended withExponent(ExtendedOperands& o, std::uint64_t significand) {
  const auto sign = static_cast<std::uint16_t>(o.next() % 2 ? 0x8000 : 0);
  int field;
  switch (o.next() % 5) {
    case 4:
      return SoftExtended::fromBits(sign, significand >> (1 + o.next() % 63));
    case 0:
      field = 1 + static_cast<int>(o.next() % 70);
      break;
    case 1:
      field = soft::maxField - 1 - static_cast<int>(o.next() % 40);
      break;
    default:
      field = soft::bias - 64 + static_cast<int>(o.next() % 128);
  }
  return SoftExtended::fromBits(static_cast<std::uint16_t>(sign | field), significand | soft::integerBit);
}

// The inverse of an odd k modulo 2^64 (Newton's iteration).
std::uint64_t inverse(std::uint64_t k) {
  std::uint64_t v = k;
  for (int i = 0; i < 6; ++i) v *= 2 - k * v;
  return v;
}

Operands randomOperands(ExtendedOperands& o) { return {o.operand(), anyWhole(o)}; }

// s x k with its bits below the 64 kept exactly one half: s's low bits
// from k's inverse; then, now and then, one of its neighbours.
Operands productTie(ExtendedOperands& o) {
  const std::uint32_t k = (anyWhole(o) | 1) | (o.next() % 2 ? 2 : 0);
  std::uint64_t s = o.next() | soft::integerBit;
  if (k > 1) {
    const int dropped = bitLength(static_cast<UInt128>(s) * k) - 64;
    const std::uint64_t mask = (1ULL << dropped) - 1;
    s = (s & ~mask) | (((1ULL << (dropped - 1)) * inverse(k)) & mask) | soft::integerBit;
  }
  const int step = static_cast<int>(o.next() % 4);
  if (step == 1) ++s;
  if (step == 2) --s;
  return {withExponent(o, s), k};
}

// The top 64 bits of k x (2 q + 1), a 65-bit odd number, and neighbours:
// divided by k, just off the midpoint next to q.
Operands quotientNearTie(ExtendedOperands& o) {
  const std::uint32_t k = anyWhole(o) | 2;
  const UInt128 middle = (static_cast<UInt128>(o.next() | soft::integerBit) << 1) | 1;
  const UInt128 product = middle * k;
  auto s = static_cast<std::uint64_t>(product >> (bitLength(product) - 64));
  s += o.next() % 3;
  s -= o.next() % 3;
  return {withExponent(o, s), k};
}

// Next to a power of two: s just around 2^(64+b) / k for the product, and
// just around k x 2^(64-b) for the quotient (b the length of k).
Operands nearPowerOfTwo(ExtendedOperands& o) {
  const std::uint32_t k = anyWhole(o) | 3;
  const int length = bitLength(k);
  std::uint64_t s = o.next() % 2 ? static_cast<std::uint64_t>((static_cast<UInt128>(1) << (63 + length)) / k)
                                 : static_cast<std::uint64_t>(k) << (64 - length);
  s += o.next() % 3;
  s -= o.next() % 3;
  return {withExponent(o, s), k};
}

}  // namespace whole

// x / k against the hardware for small divisors, powers of two and their
// neighbours up to 2^22 and the largest 31-bit ones, with the smallest and
// the largest significands, exact quotients (remainder 0), quotients just
// off a midpoint and random significands.
TEST(SoftExtended, QuotientsByDivisorsAtTheEdges) {
  std::vector<std::uint32_t> divisors{2, 3, 5, 7, 10, 641, 65537, 0x7FFF'FFFE, 0x7FFF'FFFF};
  for (int b = 2; b <= 22; ++b)
    for (const std::int64_t d : {-1, 0, 1}) divisors.push_back(static_cast<std::uint32_t>((1LL << b) + d));
  ExtendedOperands operands(0xD1F1);
  int wrong = 0;
  for (const std::uint32_t k : divisors) {
    std::vector<std::uint64_t> significands{soft::integerBit, ~0ULL, soft::integerBit | 1, ~0ULL - 1};
    for (int i = 0; i < 2000; ++i) {
      const UInt128 r = operands.next();
      // An exact quotient: k q with q as long as fits, shifted up to 64 bits.
      const UInt128 exact = k * ((r >> whole::bitLength(k)) | 1);
      significands.push_back(static_cast<std::uint64_t>(exact << soft::leadingZeros(exact << 64)));
      // Next to k (2q + 1) / 2^d, a quotient on a midpoint.
      const UInt128 product = ((r | soft::integerBit) << 1 | 1) * k;
      const auto near = static_cast<std::uint64_t>(product >> (whole::bitLength(product) - 64));
      significands.push_back(near + operands.next() % 3 - 1);
      significands.push_back(operands.next() | soft::integerBit);
    }
    for (const std::uint64_t s : significands) {
      const SoftExtended x = SoftExtended::fromBits(static_cast<std::uint16_t>(soft::bias + operands.next() % 64), s);
      const SoftExtended expected(static_cast<long double>(x) / static_cast<long double>(k));
      const SoftExtended got = SoftExtended::dividedByWhole(x, k);
      if (!same(expected, got) && ++wrong <= 5)
        ADD_FAILURE() << show(x) << " / " << k << ": hardware " << show(expected) << ", software " << show(got);
    }
  }
  EXPECT_EQ(wrong, 0);
}

TEST(SoftExtended, OperationsWithAWholeNumberAreTheGeneralOnes) {
  using whole::Operands;
  struct OperandKind {
    const char* name;
    Operands (*make)(ExtendedOperands&);
  };
  const OperandKind kinds[] = {{"random", whole::randomOperands},
                               {"product tie", whole::productTie},
                               {"quotient near a tie", whole::quotientNearTie},
                               {"near a power of two", whole::nearPowerOfTwo}};
  struct OperationCase {
    const char* name;
    long double (*hardware)(long double, long double);
    SoftExtended (*software)(SoftExtended, std::uint32_t);
  };
  const OperationCase operations[] = {
      {"*", [](long double x, long double k) { return x * k; }, SoftExtended::timesWhole},
      {"/", [](long double x, long double k) { return x / k; }, SoftExtended::dividedByWhole},
  };
  constexpr int count = 1'000'000;
  for (const auto& op : operations) {
    for (const auto& kind : kinds) {
      ExtendedOperands operands(0x3A11 + static_cast<unsigned char>(op.name[0]) + kind.name[0]);
      int wrong = 0, ties = 0, subnormal = 0, infinite = 0;
      for (int i = 0; i < count; ++i) {
        const Operands in = kind.make(operands);
        const SoftExtended expected(op.hardware(static_cast<long double>(in.x), static_cast<long double>(in.k)));
        const SoftExtended got = op.software(in.x, in.k);
        if (!same(expected, got) && ++wrong <= 5)
          ADD_FAILURE() << kind.name << ": " << show(in.x) << ' ' << op.name << ' ' << in.k << ": hardware "
                        << show(expected) << ", software " << show(got);
        // How often the cases come up that the operands are made for.
        const soft::Unpacked u = in.x.unpack();
        if (u.kind == soft::Kind::finite && in.k > 1 && op.name[0] == '*') {
          const UInt128 product = static_cast<UInt128>(u.significand) * in.k;
          const int dropped = whole::bitLength(product) - 64;
          ties += (product & ((static_cast<UInt128>(1) << dropped) - 1)) == static_cast<UInt128>(1) << (dropped - 1);
        }
        subnormal += expected.isFinite() && expected != 0 && (expected.signExponent() & 0x7FFF) == 0;
        infinite += expected.isInfinite();
      }
      EXPECT_EQ(wrong, 0) << kind.name << ' ' << op.name;
      EXPECT_GT(subnormal, count / 1000) << kind.name << ' ' << op.name;
      if (op.name[0] == '*') {
        EXPECT_GT(infinite, count / 1000) << kind.name << ' ' << op.name;
      }
      if (op.name[0] == '*' && kind.make == whole::productTie) {
        EXPECT_GT(ties, count / 5);
      }
    }
  }
}

// A run of x * (m + j) / j against the same steps on the hardware, with
// operands over the whole range, m and j of every length; a quarter of the
// runs start with a product that is a tie or next to one, another quarter
// with an exact product (m + j a power of two) and a quotient next to a
// midpoint.
TEST(SoftExtended, ARunOfRatiosIsItsStepsOnTheHardware) {
  ExtendedOperands operands(0x7A7105);
  int wrong = 0;
  for (int i = 0; i < 1'000'000; ++i) {
    SoftExtended x = i % 2 ? operands.operand() : whole::withExponent(operands, operands.next());
    std::uint32_t first = std::max<std::uint32_t>(whole::anyWhole(operands), 1);
    std::uint32_t m = whole::anyWhole(operands);
    if (i % 4 == 1) {
      const whole::Operands tie = whole::productTie(operands);
      if (tie.k >= 2) {
        x = tie.x;
        first = 1 + static_cast<std::uint32_t>(operands.next() % tie.k);
        m = tie.k - first;
      }
    } else if (i % 4 == 3) {
      const whole::Operands near = whole::quotientNearTie(operands);
      if (near.k < 1U << 31) {
        x = near.x;
        first = near.k;
        m = (1U << whole::bitLength(first)) - first;
      }
    }
    const auto last = static_cast<std::uint32_t>(std::min<std::uint64_t>(first + operands.next() % 12, 0xFFFF'FFFF));
    m = std::min<std::uint32_t>(m, 0xFFFF'FFFF - last);
    long double expected = static_cast<long double>(x);
    for (std::uint64_t j = first; j <= last; ++j)
      expected = static_cast<long double>(m + j) * expected / static_cast<long double>(j);
    const SoftExtended got = SoftExtended::timesRatios(x, m, first, last);
    if (!same(SoftExtended(expected), got) && ++wrong <= 5)
      ADD_FAILURE() << show(x) << " m " << m << " j " << first << " to " << last << ": hardware "
                    << show(SoftExtended(expected)) << ", software " << show(got);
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
