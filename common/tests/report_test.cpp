#include "common/report.h"

#include <gtest/gtest.h>

#include "common/testing/test_console.h"

namespace common {
namespace {

using testing::TestConsole;

// A profile in the style of the yellow-on-blue program, with a header that
// records its calls.
struct Fixture {
  explicit Fixture(std::string_view keys, bool asLine = false) : t(keys), report(t.console, profile(asLine)) {}

  ReportProfile profile(bool asLine) {
    ReportProfile p;
    p.highlightOn = [](Console& c) {
      c.setTextColor(3);
      c.setTextBackground(7);
    };
    p.highlightOff = [](Console& c) {
      c.setTextColor(14);
      c.setTextBackground(1);
    };
    p.promptOn = [](Console& c) {
      c.setTextColor(1);
      c.setTextBackground(14);
    };
    p.promptOff = p.highlightOff;
    p.printerQuestionAsLine = asLine;
    p.pageLimitPrinter = 55;
    p.pageLimitScreen = 16;
    p.lineWidthPrinter = 70;
    p.lineWidthScreen = 75;
    p.pageBreakReserve = [](std::int16_t) { return std::int16_t{1}; };
    p.repeatPrompt = U"Noch einmal ? (J/N) ";
    p.writeHeader = [this] { ++headers; };
    return p;
  }

  TestConsole t;
  int headers = 0;
  Report report;
};

TEST(DeviceDialog, QuestionWithHighlightedLetters) {
  Fixture f("b\r");
  f.t.console.setTextColor(14);
  f.t.console.setTextBackground(1);
  f.t.run([&] { f.report.chooseOutputDevice(); });
  EXPECT_EQ(f.t.row(1), "            Ausgabe auf dem (B)ildschirm oder auf dem (D)rucker ? b");
  EXPECT_EQ(f.t.attributeRuns(1), "1E*29 73*1 1E*25 73*1 1E*11 07*13");
  EXPECT_EQ(f.t.console.whereY(), 3);  // answer row, then one empty row
  EXPECT_EQ(f.report.outputDevice, OutputDevice::Screen);
  EXPECT_EQ(f.report.pageLimit, 16);
  EXPECT_EQ(f.report.lineWidth, 75);
  EXPECT_EQ(f.report.report.binding(), TextChannel::Binding::console);
  EXPECT_TRUE(f.report.report.isOpen());
}

TEST(DeviceDialog, AnswersTable) {
  struct Case {
    const char* keys;
    OutputDevice device;
    int questionRows;  // rows the device question took
  };
  const Case cases[] = {
      {"B\r", OutputDevice::Screen, 1},
      {"Bildschirm\r", OutputDevice::Screen, 1},
      {"x\rd\rj\r", OutputDevice::Printer, 2},
      {"\rverworfen\rB\r", OutputDevice::Screen, 3},
      {"Drucker\rja\r", OutputDevice::Printer, 1},
  };
  for (const Case& c : cases) {
    Fixture f(c.keys);
    EXPECT_EQ(f.t.run([&] { f.report.chooseOutputDevice(); }), 0) << c.keys;
    EXPECT_EQ(f.report.outputDevice, c.device) << c.keys;
    EXPECT_EQ(f.t.row(c.questionRows).substr(0, 28), "            Ausgabe auf dem ") << c.keys;
    EXPECT_EQ(f.t.keys.remaining(), 0u) << c.keys;
  }
}

TEST(DeviceDialog, EmptyAnswerTakesOneMoreLineBeforeAskingAgain) {
  Fixture f("\rweg\rB\r");
  f.t.run([&] { f.report.chooseOutputDevice(); });
  EXPECT_EQ(f.t.row(1), "            Ausgabe auf dem (B)ildschirm oder auf dem (D)rucker ?");
  EXPECT_EQ(f.t.row(2), "weg");
  EXPECT_EQ(f.t.row(3), "            Ausgabe auf dem (B)ildschirm oder auf dem (D)rucker ? B");
}

TEST(DeviceDialog, PrinterQuestionRepeatsUntilJ) {
  Fixture f("D\rN\rn\r\rx\rja\r");
  f.t.run([&] { f.report.chooseOutputDevice(); });
  const std::string q = "                     Drucker eingeschaltet ? (j/n)";
  EXPECT_EQ(f.t.row(3), q + "N");
  EXPECT_EQ(f.t.row(4), q + "n");
  EXPECT_EQ(f.t.row(5), q);
  EXPECT_EQ(f.t.row(6), "x");
  EXPECT_EQ(f.t.row(7), q + "ja");
  EXPECT_EQ(f.report.outputDevice, OutputDevice::Printer);
  EXPECT_EQ(f.report.pageLimit, 55);
  EXPECT_EQ(f.report.lineWidth, 70);
  ASSERT_EQ(f.t.printer.jobs.size(), 1u);
}

TEST(DeviceDialog, PrinterQuestionAsWholeLine) {
  Fixture f("D\rj\r", true);
  f.t.run([&] { f.report.chooseOutputDevice(); });
  EXPECT_EQ(f.t.row(3), "                     Drucker eingeschaltet ? (j/n)");
  EXPECT_EQ(f.t.row(4), "j");
}

TEST(PageBreak, BreaksOnlyAboveLimitLessReserve) {
  Fixture f("B\r{F2}");
  f.t.console.setTextColor(14);
  f.t.console.setTextBackground(1);
  f.t.run([&] {
    f.report.chooseOutputDevice();
    f.report.lineCount = 15;  // limit 16 - 1
    f.report.checkPageBreak();
    EXPECT_EQ(f.headers, 0);
    f.report.lineCount = 16;
    f.report.checkPageBreak();
    EXPECT_EQ(f.headers, 1);
    EXPECT_EQ(f.report.lineCount, 0);
    // The function key's scan code is still pending: the repeat prompt
    // takes it at once and ends.
    EXPECT_FALSE(f.report.askForAnotherRun());
  });
  // The repeat prompt covers the page-break prompt from column 20 on.
  EXPECT_EQ(f.t.row(24).substr(19), "Noch einmal ? (J/N) te drücken ....");
  EXPECT_EQ(f.t.attributeRuns(24), "07*19 61*36 07*25");
  EXPECT_EQ(f.t.console.whereX(), 40);
}

TEST(RepeatPrompt, OnlyJOrJAnswersYes) {
  for (auto [keys, expected] :
       {std::pair{"J", true}, {"j", true}, {"n", false}, {"\r", false}, {"{Esc}", false}, {"{F1}", false}}) {
    Fixture f(keys);
    bool again = !expected;
    f.t.run([&] { again = f.report.askForAnotherRun(); });
    EXPECT_EQ(again, expected) << keys;
    EXPECT_EQ(f.t.row(24), std::string(19, ' ') + "Noch einmal ? (J/N)") << keys;
  }
}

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
        std::uint16_t sampleSize = static_cast<std::uint16_t>(n);
        Report report(t.console, stichsimReportProfile([&] { return sampleSize; }, [&] { ++headers; }));
        EXPECT_EQ(t.run([&] {
          report.chooseOutputDevice();
          report.lineCount = limit;
          report.checkPageBreak();
          EXPECT_EQ(headers, 0);
          EXPECT_EQ(report.lineCount, limit);
          report.lineCount = static_cast<std::int16_t>(limit + 1);
          report.checkPageBreak();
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
  Report report(t.console, stichsimReportProfile([] { return std::uint16_t{10}; }, [&] { ++headers; }));
  t.run([&] {
    report.setStartColours();
    t.console.clearScreen();
    report.chooseOutputDevice();
    report.lineCount = 55;  // printer limit 55 less 1
    report.checkPageBreak();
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

TEST(BinomtabProfile, ColoursTextsAndPageLimits) {
  // A printer run with one page break, then a screen run with one.
  TestConsole t("D\rj\rxB\rxj");
  int headers = 0;
  Report report(t.console, binomtabReportProfile([&] { ++headers; }));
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
}  // namespace common
