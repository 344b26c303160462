// Tables sent to the printer: the printed stream with its header reprints,
// and what the console shows meanwhile.
#include <gtest/gtest.h>

#include "harness.h"

namespace binomtab::testing {
namespace {

// n = 1000, p = 0.5 fills three printer pages: the header is printed again
// right after the 51st counted line of a page, with no form feed and no
// blank lines; the console shows the progress numbers and the page break
// prompts only.
TEST(Printer, WholeStreamWithHeaderReprints) {
  Harness h(runKeys("1000", "0.5", 'D', 2));
  EXPECT_EQ(h.run(), 0);
  ASSERT_EQ(h.printer.jobs.size(), 1u);
  EXPECT_TRUE(h.printer.jobs[0]->closed);
  EXPECT_EQ(h.printer.jobs[0]->text.find('\f'), std::string::npos);
  expectText(h.printed(), "print_n1000.txt");

  // Counted lines per page: 51 on every full page; the closing lines come
  // on top of the last page's count.
  const std::vector<std::string> header = tableHeader(" 1000", "0.5000");
  std::vector<int> pageLines;
  for (const std::string& line : h.printedLines()) {
    if (line == header[0]) pageLines.push_back(-4);
    ++pageLines.back();
  }
  EXPECT_EQ(pageLines, (std::vector<int>{51, 51, 23 + 2}));

  // Script: "1000\r0.5\rD\rj\r" is keys 0-12; 13 and 14 answer the page
  // breaks, 15 the repeat prompt.
  ASSERT_EQ(h.before.size(), 16u);
  expectScreen(h.before[13], "print_n1000_console");
  EXPECT_EQ(common::testing::screenToText(h.before[14]), common::testing::screenToText(h.before[13]));
  EXPECT_EQ(rowText(h.screen(), 24), "                   Eine weitere Binomialverteilung berechnen ? (J/N)");
}

// A far case whose start lies where the probabilities below it still reach
// the fourth decimal: n = 65534, p = 0.9999 starts at k = 65515, and its F
// holds B(n,p;k) for every k up to the row, about 1.8e-5 of it from below
// the start, so the first row already shows F = 0.0001.
TEST(Printer, FarCaseStreamHoldsTheProbabilitiesBelowTheStart) {
  Harness h(runKeys("65534", "0.9999", 'D', 2));
  EXPECT_EQ(h.run(), 0);
  EXPECT_EQ(h.program.startK, 65515);
  ASSERT_EQ(h.printer.jobs.size(), 1u);
  expectText(h.printed(), "print_far65534.txt");
}

// The progress numbers while rows are left out: on the screen in the row
// below the elision line, with the printer in the top left corner of the
// console; each overwrites the one before, from the loop value of the
// second left-out row on.
TEST(Printer, ProgressNumbersOnTheConsole) {
  struct Case {
    const char* n;
    const char* p;
    char device;
    int row;
    int first, last;
  };
  const Case cases[] = {
      {"10", "0.9", 'B', 7, 1, 2},
      {"3000", "0.5", 'B', 7, 1364, 1391},
      {"1000", "0.5", 'D', 1, 1, 437},
      {"3000", "0.5", 'D', 1, 1364, 1391},
  };
  for (const Case& c : cases) {
    const std::string label = std::string(c.n) + " " + c.p + " " + c.device;
    Harness h(runKeys(c.n, c.p, c.device, 20));
    h.console.setFlushInterval({});  // every write operation reaches the terminal
    std::vector<std::string> shown;
    h.terminal.onPresent = [&](const common::Screen& s) {
      std::string text = rowText(s, c.row);
      if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return;
      if (shown.empty() || shown.back() != text) shown.push_back(text);
    };
    EXPECT_EQ(h.run(), 0) << label;
    std::vector<std::string> expected;
    for (int k = c.first; k <= c.last; ++k) expected.push_back(std::to_string(k));
    EXPECT_EQ(shown, expected) << label;
    // One elision line, then one number for every further left-out row.
    EXPECT_EQ(h.program.elidedCount, c.last - c.first + 2) << label;
  }
}

}  // namespace
}  // namespace binomtab::testing
