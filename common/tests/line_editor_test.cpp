// The line editor through the console's line input: what the line holds
// and what the screen shows.
#include <gtest/gtest.h>

#include "common/console.h"
#include "common/testing/test_console.h"

namespace common {
namespace {

using testing::TestConsole;

TEST(LineInput, EditingKeys) {
  struct Case {
    const char* keys;
    const char* line;
    const char* shown;
  };
  const Case cases[] = {
      {"abc{Backspace}d\r", "abd", "abd"},
      {"abc{Esc}xy\r", "xy", "xy"},
      {"{Backspace}a\r", "a", "a"},
      {"a\x01[b\t\x02\r", "a[b", "a[b"},  // control characters are ignored
      {"a{F1}{Up}b\r", "ab", "ab"},       // keys without a character code too
      {"ä\x7f"
       "ö\r",
       "ö", "ö"},  // DEL works as Backspace
  };
  for (const Case& c : cases) {
    TestConsole t(c.keys);
    Text line;
    t.run([&] { line = t.console.readString(200); });
    EXPECT_EQ(toUtf8(line), c.line) << c.keys;
    EXPECT_EQ(t.row(1), c.shown) << c.keys;
    EXPECT_EQ(t.console.whereY(), 2) << c.keys;
  }
}

TEST(LineInput, HoldsAtMost126Characters) {
  TestConsole t(std::string(130, 'x') + "\r");
  Text line;
  char32_t lineEnd[2] = {};
  t.run([&] {
    line = t.console.readString(255);
    lineEnd[0] = t.console.readChar();
    lineEnd[1] = t.console.readChar();
  });
  EXPECT_EQ(line.size(), 126u);
  // The line holds nothing more than its CR LF.
  EXPECT_EQ(lineEnd[0], U'\r');
  EXPECT_EQ(lineEnd[1], U'\n');
  EXPECT_EQ(t.row(2), std::string(46, 'x'));
}

TEST(LineInput, BackspaceAcrossTheRowBoundary) {
  TestConsole t(std::string(81, 'y') + "{Backspace}{Backspace}\r");
  t.run([&] { t.console.readString(255); });
  EXPECT_EQ(t.row(1), std::string(79, 'y'));
  EXPECT_EQ(t.row(2), "");
}

}  // namespace
}  // namespace common
