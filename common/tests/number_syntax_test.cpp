// The number grammars, each case checked on the pure grammar and through
// the console's number input, where a malformed token is runtime error 106.
#include "common/number_syntax.h"

#include <gtest/gtest.h>

#include <cmath>

#include "common/console.h"
#include "common/testing/test_console.h"

namespace common {
namespace {

using testing::TestConsole;

// Each row goes through parseInteger and then, followed by Enter, through readInteger on a console
// of its own, so both must accept and refuse the same tokens. The 0 in a refused row is filler
// that no check reads.
TEST(NumberSyntax, IntegerTable) {
  struct Case {
    const char* typed;
    bool valid;
    std::int32_t value;
  };
  // Hex digits give the 32-bit pattern: $ffffffff is -1, while $100000000 needs a 33rd bit and is
  // refused. The lowest value is written as -2147483647 - 1 because 2147483648 alone does not fit
  // a 32-bit int.
  const Case cases[] = {
      {"0", true, 0},
      {"+7", true, 7},
      {"-1", true, -1},
      {"$FF", true, 255},
      {"-$10", true, -16},
      {"$ffffffff", true, -1},
      {"2147483647", true, 2147483647},
      {"-2147483648", true, -2147483647 - 1},
      {"2147483648", false, 0},
      // Below -2^31: refused, never wrapped into the 32 bits.
      {"-2147483649", false, 0},
      {"-4294967295", false, 0},
      {"-4294967296", false, 0},
      {"-4294967297", false, 0},
      {"-99999999999999999999", false, 0},
      {"$100000000", false, 0},
      {"12a", false, 0},
      {"1.5", false, 0},
      {"$", false, 0},
      {"-", false, 0},
      {"0,5", false, 0},
      {"00070000", true, 70000},
      {"ä", false, 0},
  };
  for (const Case& c : cases) {
    const std::optional<std::int32_t> parsed = parseInteger(fromUtf8(c.typed));
    EXPECT_EQ(parsed.has_value(), c.valid) << c.typed;
    if (parsed) {
      EXPECT_EQ(*parsed, c.value) << c.typed;
    }

    TestConsole t(std::string(c.typed) + "\r");
    std::int32_t value = 0;
    const int code = t.run([&] { value = t.console.readInteger(); });
    if (c.valid) {
      EXPECT_EQ(code, 0) << c.typed;
      EXPECT_EQ(value, c.value) << c.typed;
    } else {
      EXPECT_EQ(code, 106) << c.typed;
    }
  }
}

TEST(NumberSyntax, RealTable) {
  struct Case {
    const char* typed;
    bool valid;
    long double value;
  };
  // A point needs a digit on both sides, and an E needs digits after it. 1e-99999 is well formed
  // and underflows to 0. Values are compared without tolerance, so realValue must give exactly the
  // literal's long double.
  const Case cases[] = {
      {"0.5", true, 0.5L},   {"1.2E1", true, 12.0L}, {"5E-2", true, 0.05L}, {"5e+2", true, 500.0L},
      {"-0.5", true, -0.5L}, {"+3", true, 3.0L},     {"12", true, 12.0L},   {"12.0", true, 12.0L},
      {"0,5", false, 0},     {".5", false, 0},       {"5.", false, 0},      {"1E", false, 0},
      {"1.5.2", false, 0},   {"$10", false, 0},      {"abc", false, 0},     {"1e-99999", true, 0.0L},
  };
  for (const Case& c : cases) {
    const Text token = fromUtf8(c.typed);
    EXPECT_EQ(isRealSyntax(token), c.valid) << c.typed;
    if (c.valid) {
      EXPECT_EQ(realValue(token), c.value) << c.typed;
    }

    TestConsole t(std::string(c.typed) + "\r");
    // No row expects -1; starting from 0, the value check of the 1e-99999 row would pass even if
    // nothing were assigned.
    long double value = -1;
    Text typedToken;
    const int code = t.run([&] { value = t.console.readReal(); });
    // The first console's keys went to readReal, so the token read needs its own; it must return
    // the text as typed.
    TestConsole asToken(std::string(c.typed) + "\r");
    const int tokenCode = asToken.run([&] { typedToken = asToken.console.readRealToken(); });
    if (c.valid) {
      EXPECT_EQ(code, 0) << c.typed;
      EXPECT_EQ(value, c.value) << c.typed;
      EXPECT_EQ(tokenCode, 0) << c.typed;
      EXPECT_EQ(typedToken, token) << c.typed;
    } else {
      EXPECT_EQ(code, 106) << c.typed;
      EXPECT_EQ(tokenCode, 106) << c.typed;
    }
  }
  // Too large is not malformed: realValue gives infinity, and readReal ends with 205 instead of
  // 106.
  EXPECT_TRUE(std::isinf(realValue(U"1E99999")));
  TestConsole huge("1E99999\r");
  EXPECT_EQ(huge.run([&] { huge.console.readReal(); }), 205);
}

}  // namespace
}  // namespace common
