// Golden screens of whole runs on the console.
#include <gtest/gtest.h>

#include "harness.h"

namespace binomtab::testing {
namespace {

// n = 20, p = 0.5 on the screen: the parameter screen, the first page with
// the elision line and the page break prompt, the second page with the
// closing rows and the repeat prompt over row 24.
TEST(Road, TwentyTrialsOnTheScreen) {
  Harness h(runKeys("20", "0.5", 'B', 1));
  EXPECT_EQ(h.run(), 0);
  // Keys: "20\r" 0-2, "0.5\r" 3-6, "B\r" 7-8, the page break key 9, the
  // repeat key 10.
  ASSERT_EQ(h.before.size(), 11u);
  expectScreen(h.before[7], "road20_parameters");
  expectScreen(h.before[9], "road20_page1");
  EXPECT_EQ(h.before[9].whereX(), 56);  // behind the page break prompt
  expectScreen(h.before[10], "road20_page2");
  EXPECT_EQ(h.program.startK, 0);
  EXPECT_EQ(h.program.elidedCount, 1);
  EXPECT_TRUE(h.program.tableDone);
}

// The closing lines after the 18th counted line of a page stand on rows 23
// and 24, and the repeat prompt covers the closing row from column 20 on.
TEST(Road, ClosingRowsAtTheFootOfAPage) {
  Harness h(runKeys("19", "0.5", 'B', 0));
  EXPECT_EQ(h.run(), 0);
  expectScreen(h.before.back(), "closing_at_foot");
}

// With a start-up colour other than light grey on black: the letters B and
// D in its bright form, both prompts black on light grey, and after a page
// break light grey on black, which the new page is cleared in.
TEST(Road, ColoursFollowTheStartUpAttribute) {
  Harness h(runKeys("20", "0.5", 'B', 1));
  h.console.screen().setNormalAttribute(common::Attribute{0x17});
  h.console.screen().setAttribute(common::Attribute{0x17});
  EXPECT_EQ(h.run(), 0);
  ASSERT_EQ(h.before.size(), 11u);
  EXPECT_EQ(attributeRuns(h.before[7], 13), "17*29 1F*1 17*25 1F*1 17*24");
  EXPECT_EQ(attributeRuns(h.before[9], 5), "17*80");
  EXPECT_EQ(attributeRuns(h.before[9], 24), "17*29 70*26 17*25");
  EXPECT_EQ(attributeRuns(h.before[10], 5), "07*80");
  EXPECT_EQ(attributeRuns(h.before[10], 24), "07*19 70*50 07*11");
}

// The far case tells the expected value and the start while the product is
// computed, on the console whichever device the report goes to, and clears
// them before the header.
TEST(FarCase, ConsoleRowsWhileTheProductIsComputed) {
  for (char device : {'B', 'D'}) {
    Harness h(runKeys("2042", "0.5", device, 20));
    h.console.setFlushInterval({});  // every write operation reaches the terminal
    common::Screen patience;
    int shown = 0;
    h.terminal.onPresent = [&](const common::Screen& s) {
      if (rowText(s, 7) == " Bitte etwas Geduld !!!") {
        patience = s;
        ++shown;
      }
    };
    EXPECT_EQ(h.run(), 0) << device;
    ASSERT_GT(shown, 0) << device;
    expectScreen(patience, "far2042_console");
    EXPECT_EQ(h.program.startK, 908) << device;
    // Cleared before the table: on the screen the first page starts with
    // the header at row 1; on the console of a printed table row 1 holds the
    // last progress number and nothing else is left.
    const std::size_t firstPageKey = device == 'B' ? 11 : 13;
    ASSERT_GT(h.before.size(), firstPageKey);
    const common::Screen& atBreak = h.before[firstPageKey];
    if (device == 'B') {
      EXPECT_EQ(rowText(atBreak, 1), tableHeader(" 2042", "0.5000")[0]);
    } else {
      EXPECT_EQ(rowText(atBreak, 1), "931");
      for (int y = 2; y <= 23; ++y) EXPECT_EQ(rowText(atBreak, y), "") << y;
    }
  }
}

// With a standard deviation below 2 the start is 20 below the mean; the
// message still names mu - 5*s.
TEST(FarCase, SmallSpreadStartsTwentyBelowTheMean) {
  Harness h(runKeys("300", "0.999", 'B', 0));
  h.console.setFlushInterval({});  // every write operation reaches the terminal
  common::Screen patience;
  h.terminal.onPresent = [&](const common::Screen& s) {
    if (rowText(s, 7) == " Bitte etwas Geduld !!!") patience = s;
  };
  EXPECT_EQ(h.run(), 0);
  EXPECT_EQ(rowText(patience, 1), "Der Erwartungswert µ liegt bei : 299.70");
  EXPECT_EQ(rowText(patience, 3), "Als Startwert wird daher gewählt k = µ - 5*s");
  EXPECT_EQ(rowText(patience, 4), "                                   = 280");
  EXPECT_EQ(h.program.startK, 280);
}

}  // namespace
}  // namespace binomtab::testing
