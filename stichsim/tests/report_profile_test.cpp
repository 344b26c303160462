// The report settings of stichsim through the report: colours, texts,
// page limits and the page-break reserve.
#include <gtest/gtest.h>

#include <string>

#include "common/report.h"
#include "common/testing/test_console.h"
#include "stichsim/stichsim.h"

namespace stichsim {
namespace {

using common::OutputDevice;
using common::Report;
using common::testing::TestConsole;

// The page-break rule of stichsim: the page breaks once lineCount exceeds
// pageLimit less 1 + n div lineWidth.
TEST(StichsimProfile, ReserveTableOfBothDevices) {
  struct Row {
    int first, last;
    std::int16_t screenLimit, printerLimit;
  };
  const Row table[] = {{1, 69, 15, 54},    {70, 74, 15, 53},   {75, 139, 14, 53}, {140, 149, 14, 52},
                       {150, 209, 13, 52}, {210, 224, 13, 51}, {225, 250, 12, 51}};
  for (const Row& row : table) {
    for (int n : {row.first, row.last}) {
      for (bool printer : {false, true}) {
        const std::int16_t limit = printer ? row.printerLimit : row.screenLimit;
        SCOPED_TRACE("n = " + std::to_string(n) + (printer ? ", printer" : ", screen"));
        TestConsole t(printer ? "D\rj\rx" : "B\rx");
        int headers = 0;
        const auto sampleSize = static_cast<std::uint16_t>(n);
        Report report(t.console, reportProfile, [&] { ++headers; });
        EXPECT_EQ(t.run([&] {
          report.chooseOutputDevice();
          report.lineCount = limit;
          report.checkPageBreak(Stichsim::pageBreakReserve(sampleSize, report.lineWidth));
          EXPECT_EQ(headers, 0);
          EXPECT_EQ(report.lineCount, limit);
          report.lineCount = static_cast<std::int16_t>(limit + 1);
          report.checkPageBreak(Stichsim::pageBreakReserve(sampleSize, report.lineWidth));
          EXPECT_EQ(headers, 1);
          EXPECT_EQ(report.lineCount, 0);
        }),
                  0);
        EXPECT_EQ(t.keys.remaining(), 0u);
      }
    }
  }
}

TEST(StichsimProfile, ColoursTextsAndPrinterQuestion) {
  TestConsole t("d\rnein\rJa\r{F1}n");
  int headers = 0;
  Report report(t.console, reportProfile, [&] { ++headers; });
  t.run([&] {
    report.setStartColours();
    t.console.clearScreen();
    report.chooseOutputDevice();
    report.lineCount = 55;  // printer limit 55 less 1
    report.checkPageBreak(Stichsim::pageBreakReserve(10, report.lineWidth));
    EXPECT_EQ(t.row(24), std::string(29, ' ') + " Bitte Taste drücken ....");
    EXPECT_EQ(t.attributeRuns(24), "1E*29 61*26 1E*25");
    EXPECT_FALSE(report.askForAnotherRun());  // takes the function key's scan code
  });
  EXPECT_EQ(t.attributeRuns(1), "1E*29 73*1 1E*25 73*1 1E*24");
  // The printer answer stands behind its question.
  EXPECT_EQ(t.row(3), "                     Drucker eingeschaltet ? (j/n)nein");
  EXPECT_EQ(t.row(4), "                     Drucker eingeschaltet ? (j/n)Ja");
  EXPECT_EQ(report.outputDevice, OutputDevice::Printer);
  EXPECT_EQ(report.pageLimit, 55);
  EXPECT_EQ(report.lineWidth, 70);
  EXPECT_EQ(headers, 1);
  // The repeat prompt covers the whole page-break prompt.
  EXPECT_EQ(t.row(24), std::string(19, ' ') + "Eine weitere Simulation durchführen ? (J/N)");
  EXPECT_EQ(t.attributeRuns(24), "1E*19 61*44 1E*17");
  EXPECT_EQ(t.keys.remaining(), 1u);
}

}  // namespace
}  // namespace stichsim
