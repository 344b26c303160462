/*
 * Drives a Report with scripted keys and checks its device question, page break and repeat prompt
 * on the screen, in the key queue and in the printer's jobs. A Fixture ties one console to one
 * report; the report calls run inside the console's run, which returns the exit code. Tests that
 * need a page limit or an output channel call chooseOutputDevice first, because it sets them for
 * the chosen device.
 */
#include "common/report.h"

#include <gtest/gtest.h>

#include "common/testing/test_console.h"

namespace common {
namespace {

using testing::TestConsole;

// A profile in the style of the yellow-on-blue program, with a header that
// records its calls.
struct Fixture {
  // The header callback holds this Fixture's address and counts in its headers member. t and
  // headers are declared before report, so both exist when report is built from them.
  explicit Fixture(std::string_view keys, bool asLine = false)
      : t(keys), report(t.console, profile(asLine), [this] { ++headers; }) {}

  static ReportProfile profile(bool asLine) {
    return {
        .startColours = std::nullopt,
        .highlightOn = colourStep(3, 7),
        .highlightOff = colourStep(14, 1),
        .promptOn = colourStep(1, 14),
        .promptOff = colourStep(14, 1),
        .printerQuestionAsLine = asLine,
        .pageLimitPrinter = 55,
        .pageLimitScreen = 16,
        .lineWidthPrinter = 70,
        .lineWidthScreen = 75,
        .repeatPrompt = U"Noch einmal ? (J/N) ",
    };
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
  // The 29 cells are 12 blanks, "Ausgabe auf dem " and the bracket; B and D alone are 73, text 3
  // on background 7. The run of 11 includes the echoed b, and the last 13 cells were never
  // written.
  EXPECT_EQ(f.t.attributeRuns(1), "1E*29 73*1 1E*25 73*1 1E*11 07*13");
  EXPECT_EQ(f.t.console.whereY(), 3);  // answer row, then one empty row
  EXPECT_EQ(f.report.outputDevice, OutputDevice::Screen);
  EXPECT_EQ(f.report.pageLimit, 16);
  EXPECT_EQ(f.report.lineWidth, 75);
  EXPECT_EQ(f.report.channel.binding(), TextChannel::Binding::console);
  EXPECT_TRUE(f.report.channel.isOpen());
}

TEST(DeviceDialog, AnswersTable) {
  struct Case {
    const char* keys;
    OutputDevice device;
    int questionRows;  // rows the device question took
  };
  // The first letter decides, in either case. A wrong answer such as x repeats the question on the
  // next row; an empty one first swallows a whole line, so "verworfen" fills row 2 and the
  // question returns in row 3.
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
  // The device question leaves row 2 empty, so N and n answer in rows 3 and 4. The empty answer in
  // row 5 makes x a discarded line in row 6, and ja ends the loop in row 7.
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
    // With a reserve of 1 the page breaks above 16 - 1 = 15: a count of 15 stays, 16 breaks, calls
    // the header once and resets the count.
    f.report.checkPageBreak(1);
    EXPECT_EQ(f.headers, 0);
    f.report.lineCount = 16;
    f.report.checkPageBreak(1);
    EXPECT_EQ(f.headers, 1);
    EXPECT_EQ(f.report.lineCount, 0);
    // The function key's scan code is still pending: the repeat prompt
    // takes it at once and ends.
    EXPECT_FALSE(f.report.askForAnotherRun());
  });
  // The repeat prompt covers the page-break prompt from column 20 on.
  EXPECT_EQ(f.t.row(24).substr(19), "Noch einmal ? (J/N) te drücken ....");
  // Attribute 61 is the profile's colourStep(1, 14): text 1 on background 6, the low three bits of
  // 14. The 20 characters of the repeat prompt from column 20 leave the cursor in column 40.
  EXPECT_EQ(f.t.attributeRuns(24), "07*19 61*36 07*25");
  EXPECT_EQ(f.t.console.whereX(), 40);
}

TEST(RepeatPrompt, OnlyJOrJAnswersYes) {
  for (auto [keys, expected] :
       {std::pair{"J", true}, {"j", true}, {"n", false}, {"\r", false}, {"{Esc}", false}, {"{F1}", false}}) {
    Fixture f(keys);
    // Starts as the wrong answer, so a run that never assigns it fails the check.
    bool again = !expected;
    f.t.run([&] { again = f.report.askForAnotherRun(); });
    EXPECT_EQ(again, expected) << keys;
    EXPECT_EQ(f.t.row(24), std::string(19, ' ') + "Noch einmal ? (J/N)") << keys;
  }
}

// A printed report is one job, handed over before the repeat prompt
// appears; a job the printer refuses stops the program instead of the
// question.
TEST(RepeatPrompt, PrintedReportIsHandedOverBeforeThePrompt) {
  for (const bool refused : {false, true}) {
    Fixture f("D\rj\rn");
    f.t.printer.failClose = refused;
    const int code = f.t.run([&] {
      f.report.chooseOutputDevice();
      f.t.console.writeString(f.report.channel, U"Kopf");
      f.t.console.writeLineEnd(f.report.channel);
      // When the printer refuses the close, this call does not return: the run ends with 160, row
      // 24 stays empty and the final n is still unread.
      EXPECT_FALSE(f.report.askForAnotherRun());
    });
    ASSERT_EQ(f.t.printer.jobs.size(), 1u);
    EXPECT_EQ(f.t.printed(0), "Kopf\r\n");
    EXPECT_EQ(code, refused ? 160 : 0);
    EXPECT_EQ(f.t.printer.jobs[0]->closed, !refused);
    EXPECT_EQ(f.t.row(24), refused ? "" : std::string(19, ' ') + "Noch einmal ? (J/N)");
    EXPECT_EQ(f.t.keys.remaining(), refused ? 1u : 0u) << "the key for the question is left";
  }
}

}  // namespace
}  // namespace common
