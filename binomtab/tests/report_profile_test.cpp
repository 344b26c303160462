// The report settings of binomtab through the report: colours, texts and
// page limits.
#include <gtest/gtest.h>

#include <string>

#include "binomtab/binomtab.h"
#include "common/report.h"
#include "common/testing/test_console.h"

namespace binomtab {
namespace {

using common::OutputDevice;
using common::Report;
using common::testing::TestConsole;

TEST(BinomtabProfile, ColoursTextsAndPageLimits) {
  // A printer run with one page break, then a screen run with one.
  TestConsole t("D\rj\rxB\rxj");
  int headers = 0;
  Report report(t.console, reportProfile, [&] { ++headers; });
  t.run([&] {
    t.console.startConsole();
    report.setStartColours();  // the normal attribute stays
    report.chooseOutputDevice();
    EXPECT_EQ(report.pageLimit, 50);
    report.lineCount = 50;  // no reserve
    report.checkPageBreak();
    EXPECT_EQ(headers, 0);
    report.lineCount = 51;
    report.checkPageBreak();
    EXPECT_EQ(headers, 1);
    EXPECT_EQ(t.attributeRuns(24), "07*29 70*26 07*25");
    t.console.gotoXY(1, 6);
    report.chooseOutputDevice();
    EXPECT_EQ(report.pageLimit, 17);
    report.lineCount = 18;
    report.checkPageBreak();
    EXPECT_EQ(headers, 2);
    EXPECT_TRUE(report.askForAnotherRun());
  });
  EXPECT_EQ(t.attributeRuns(1), "07*29 0F*1 07*25 0F*1 07*24");
  // The printer question is a whole line; the answer follows on the next row.
  EXPECT_EQ(t.row(3), "                     Drucker eingeschaltet ? (j/n)");
  EXPECT_EQ(t.row(4), "j");
  EXPECT_EQ(t.row(24), std::string(19, ' ') + "Eine weitere Binomialverteilung berechnen ? (J/N)");
  EXPECT_EQ(t.attributeRuns(24), "07*19 70*50 07*11");
  EXPECT_EQ(report.lineWidth, 0);
  EXPECT_EQ(t.keys.remaining(), 0u);
}

}  // namespace
}  // namespace binomtab
