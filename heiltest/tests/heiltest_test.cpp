/*
 * Runs the Heiltest program on scripted consoles and compares its screens, command line output and
 * number fields with expected values. A script of keys goes into a test console, the program runs
 * on it, and a recorder listening to the screen stores each page when it is cleared, so earlier
 * dialog passes can be inspected after the run. The recorder outlives a single run, so a test that
 * runs several scripts has to empty it in between. Two case tables drive both the dialog and the
 * command line. A sweep over small data sets checks the tabulation against binomial coefficients
 * computed here.
 */
#include "heiltest/heiltest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "common/testing/command_line_run.h"
#include "common/testing/test_console.h"

namespace heiltest {
namespace {

using common::testing::TestConsole;
using Lines = std::vector<std::string>;

// Only trailing blanks are cut, so an untouched row becomes an empty string while a leading blank
// typed by the user stays visible to the tests.
std::string rowText(const common::Row& row) {
  common::Text t;
  for (const common::Cell& c : row) t.push_back(c.ch);
  while (!t.empty() && t.back() == U' ') t.pop_back();
  return common::toUtf8(t);
}

// Everything the screen showed, page by page: a page ends when the screen
// is cleared, and keeps the rows that scrolled off it.
struct PageRecorder : common::ScreenListener {
  // Rows that scroll off are older than those still on the screen, so they enter the current page
  // first and screenClearing appends the rest.
  void rowScrolledOff(const common::Row& row) override { current.push_back(rowText(row)); }
  void screenClearing(const std::array<common::Row, common::screenRows>& rows) override {
    for (const auto& row : rows) current.push_back(rowText(row));
    while (!current.empty() && current.back().empty()) current.pop_back();
    // The page is stored even when it is empty. Its index therefore equals the number of clears
    // before it, and pages[1] is the first dialog pass.
    pages.push_back(current);
    current.clear();
  }
  std::vector<Lines> pages;  // pages[0] is the screen before the first clear
  Lines current;
};

// Follows the order of the prompts: bound, N1, N2, W, confirmation. The command line takes the
// bound last instead. An empty answer still sends its return, so the program sees an empty line.
std::string input(const std::string& bound, const std::string& n1, const std::string& n2, const std::string& w,
                  const std::string& answer = "y") {
  return bound + "\r" + n1 + "\r" + n2 + "\r" + w + "\r" + answer + "\r";
}

class HeiltestRun : public ::testing::Test {
 protected:
  // Builds a new console and program for each script and returns the program's code, such as 0 or
  // the runtime error 106. The listener is set before the program exists, so no clear is missed.
  // The recorder is not emptied here: pages of an earlier run would add to the count of passes.
  int run(const std::string& script) {
    console_ = std::make_unique<TestConsole>(script);
    console_->console.screen().setListener(&recorder_);
    program_ = std::make_unique<Heiltest>(console_->console);
    return program_->run();
  }
  // The screens cleared by the dialog, each with its scrolled rows.
  int dialogPasses() const { return static_cast<int>(recorder_.pages.size()); }
  // Pass 1 is the first dialog pass, as page 0 was on the screen before it. Asking for a pass that
  // was not cleared makes at() throw instead of reading past the end.
  const Lines& clearedPage(int pass) const { return recorder_.pages.at(static_cast<std::size_t>(pass)); }
  // The last page: scrolled rows and the screen now.
  Lines finalPage() const {
    // Starts with the rows scrolled off since the last clear; without them a table longer than the
    // screen would lose its first lines.
    Lines page = recorder_.current;
    for (int y = 1; y <= common::screenRows; ++y) page.push_back(console_->row(y));
    while (!page.empty() && page.back().empty()) page.pop_back();
    return page;
  }
  // Selects rows by their fixed beginning, which leaves out prompts, typed answers and messages.
  // rfind with position 0 matches at the start of the row only.
  Lines resultLines() const {
    Lines lines;
    for (const auto& line : finalPage())
      if (line.rfind("P(X <= ", 0) == 0) lines.push_back(line);
    return lines;
  }

  std::unique_ptr<TestConsole> console_;
  std::unique_ptr<Heiltest> program_;
  PageRecorder recorder_;
};

// For N1 = 10, N2 = 12, W = 8 there are C(22,8) = 319770 selections. x = 0 has C(12,8) = 495 of
// them, 0.15%; x = 1 adds 10 * 792, giving 8415 or 2.63%; x = 2 adds 45 * 924, giving 49995 or
// 15.63%. That is the first sum to reach 5%, so the table ends there.
const Lines workedExampleLines = {"P(X <=  0) =  0.15%", "P(X <=  1) =  2.63%", "P(X <=  2) = 15.63%"};

TEST_F(HeiltestRun, WorkedExampleScreen) {
  EXPECT_EQ(run(input("0.05", "10", "12", "8")), 0);
  // Compares the whole screen, so a changed prompt or blank row fails here even when the numbers
  // are right.
  EXPECT_EQ(console_->screenText(), common::testing::readFixture(FIXTURE_DIR "/worked_example.txt"));
  EXPECT_EQ(dialogPasses(), 1);
  // The program ends right after the last line, without waiting for a key.
  EXPECT_EQ(console_->keys.remaining(), 0u);
  EXPECT_EQ(console_->console.whereY(), 17);
}

struct TabulationCase {
  const char* name;
  // Kept as text because the dialog receives them as typed keys and the command line as operands;
  // both have to parse the same notation.
  const char *bound, *n1, *n2, *w;
  Lines lines;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the name; otherwise a
// failure would show the struct as raw bytes.
void PrintTo(const TabulationCase& c, std::ostream* out) { *out << c.name; }

// Joins the console fixture with the case table, so each case runs once through the dialog and
// once through the command line against the same expected lines.
class Tabulation : public HeiltestRun, public ::testing::WithParamInterface<TabulationCase> {};

TEST_P(Tabulation, WritesTheLinesUpToTheEndTest) {
  const auto& c = GetParam();
  ASSERT_EQ(run(input(c.bound, c.n1, c.n2, c.w)), 0);
  EXPECT_EQ(resultLines(), c.lines);
}

// Splits at '\n' and leaves a '\r' before it in the line, which the CSV test relies on. Text after
// the last '\n' is not returned, but then start falls short of the size and the check below fails.
// Empty text gives no lines and passes.
Lines linesOf(const std::string& text) {
  Lines lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  EXPECT_EQ(start, text.size()) << "the output ends with a line end";
  return lines;
}

// heiltest N1 N2 W GRENZE writes the lines of the dialog and nothing else.
TEST_P(Tabulation, TheCommandLineWritesTheSameLinesAlone) {
  const auto& c = GetParam();
  const auto run = common::testing::runCommandLine<Heiltest>(commandLineDefinition, {c.n1, c.n2, c.w, c.bound});
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(linesOf(run.out), c.lines);
}

// With N1 or W at 0, x = 0 is the only possible outcome and holds the full probability. The line
// for x = 1 appears all the same, because the end test comes only after the first step; it adds
// nothing to the sum.
const Lines hundredTwice = {"P(X <=  0) = 100.00%", "P(X <=  1) = 100.00%"};

// The cases cover each way the table can end: at the bound, at x = W and at x = N1. WAboveN1, for
// example, has 96.50% at x = 2, still under its bound of 0.99, and stops at x = 3 because N1 is 3.
// The names become part of the test names, so they must be unique and free of blanks and
// punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, Tabulation,
    ::testing::Values(
        TabulationCase{"WorkedExample", "0.05", "10", "12", "8", workedExampleLines},
        TabulationCase{"WorkedExampleConfidence",
                       "0.95",
                       "10",
                       "12",
                       "8",
                       {"P(X <=  0) =  0.15%", "P(X <=  1) =  2.63%", "P(X <=  2) = 15.63%", "P(X <=  3) = 45.36%",
                        "P(X <=  4) = 77.86%", "P(X <=  5) = 95.20%"}},
        // P(X = 0) is about 5.4E-6: no line for x = 0.
        TabulationCase{
            "AllTen", "0.05", "10", "10", "10", {"P(X <=  1) =  0.05%", "P(X <=  2) =  1.15%", "P(X <=  3) =  8.94%"}},
        TabulationCase{"WEqualsN1",
                       "0.95",
                       "5",
                       "5",
                       "5",
                       {"P(X <=  0) =  0.40%", "P(X <=  1) = 10.32%", "P(X <=  2) = 50.00%", "P(X <=  3) = 89.68%",
                        "P(X <=  4) = 99.60%"}},
        TabulationCase{"WAboveN1",
                       "0.99",
                       "3",
                       "10",
                       "5",
                       {"P(X <=  0) = 19.58%", "P(X <=  1) = 68.53%", "P(X <=  2) = 96.50%", "P(X <=  3) = 100.00%"}},
        TabulationCase{"WZero", "0.05", "5", "5", "0", hundredTwice},
        TabulationCase{"N1Zero", "0.05", "0", "5", "3", hundredTwice},
        TabulationCase{"N1ZeroBoundOne", "1", "0", "5", "3", hundredTwice},
        TabulationCase{"AllZero", "1", "0", "0", "0", hundredTwice},
        // P(X = 0) = 4.884E-5: above 0.00004, written as 0.00.
        TabulationCase{"LineShowingZero",
                       "0.05",
                       "4",
                       "24",
                       "24",
                       {"P(X <=  0) =  0.00%", "P(X <=  1) =  0.47%", "P(X <=  2) =  8.56%"}},
        TabulationCase{"LoopLineShowingZero",
                       "0.01",
                       "7",
                       "26",
                       "26",
                       {"P(X <=  1) =  0.00%", "P(X <=  2) =  0.16%", "P(X <=  3) =  2.29%"}},
        // The bound is never met before x = W.
        TabulationCase{"EndsAtW",
                       "1",
                       "10",
                       "12",
                       "8",
                       {"P(X <=  0) =  0.15%", "P(X <=  1) =  2.63%", "P(X <=  2) = 15.63%", "P(X <=  3) = 45.36%",
                        "P(X <=  4) = 77.86%", "P(X <=  5) = 95.20%", "P(X <=  6) = 99.54%", "P(X <=  7) = 99.99%",
                        "P(X <=  8) = 100.00%"}},
        // The loop body runs once whatever the bound.
        TabulationCase{"BoundZero", "0", "10", "12", "8", {"P(X <=  0) =  0.15%", "P(X <=  1) =  2.63%"}},
        TabulationCase{"BoundNegative", "-1", "10", "12", "8", {"P(X <=  0) =  0.15%", "P(X <=  1) =  2.63%"}},
        TabulationCase{"BoundZeroNoLine", "0", "10", "10", "10", {"P(X <=  1) =  0.05%"}}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// The first line is x = 219 because the sums before it do not exceed 0.00004. The x field is two
// wide and grows for three digits instead of cutting them.
TEST_F(HeiltestRun, FiveHundredScalesTheStartProductAndWidensTheXField) {
  ASSERT_EQ(run(input("0.05", "500", "500", "500")), 0);
  const Lines expected = {
      "P(X <= 219) =  0.01%", "P(X <= 220) =  0.01%", "P(X <= 221) =  0.02%", "P(X <= 222) =  0.02%",
      "P(X <= 223) =  0.04%", "P(X <= 224) =  0.06%", "P(X <= 225) =  0.10%", "P(X <= 226) =  0.15%",
      "P(X <= 227) =  0.22%", "P(X <= 228) =  0.33%", "P(X <= 229) =  0.47%", "P(X <= 230) =  0.68%",
      "P(X <= 231) =  0.96%", "P(X <= 232) =  1.34%", "P(X <= 233) =  1.84%", "P(X <= 234) =  2.49%",
      "P(X <= 235) =  3.33%", "P(X <= 236) =  4.38%", "P(X <= 237) =  5.69%"};
  EXPECT_EQ(resultLines(), expected);
  // The start value is scaled up by powers of ten, and a sum is a true probability only once all
  // of them are taken back, so the count must be 0 at the end.
  EXPECT_EQ(program_->scaleCount, SixByteReal{0});
}

TEST(HeiltestStartProbability, ScalesBelowTheThresholdAndCountsTheFactors) {
  TestConsole console;
  Heiltest program(console.console);
  // Sets the fields directly, without the dialog, so that the state right after the start product
  // can be read before the tabulation changes it.
  program.N1 = program.N2 = program.W = SixByteReal{500};
  program.startProbability();
  // 270 factors of ten lift 3.7E-300 to 3.7E-30. The unscaled value could not be held, since the
  // smallest magnitude of the type is about 2.9E-39.
  EXPECT_EQ(program.scaleCount, SixByteReal{270});
  // P(X = 0) = 3.69975E-300, carried as 3.69975E-30.
  EXPECT_NEAR(static_cast<double>(program.pointProbability.toLongDouble()), 3.69975e-30, 0.00001e-30);
  // The number of factors is the smaller of N1 and W, as the cases below show: 10, 12, 8 gives 8
  // and 3, 10, 5 gives 3.
  EXPECT_EQ(program.factorCount, 500);

  const struct {
    int n1, n2, w, factorCount;
  } cases[] = {{10, 12, 8, 8}, {3, 10, 5, 3}, {5, 5, 5, 5}, {5, 5, 0, 0}, {0, 5, 3, 0}, {32767, 32767, 32767, 32767}};
  // One program object serves all cases, so startProbability has to set its results anew each time
  // and not build on those of the case before.
  for (const auto& c : cases) {
    program.N1 = SixByteReal{c.n1};
    program.N2 = SixByteReal{c.n2};
    program.W = SixByteReal{c.w};
    program.startProbability();
    EXPECT_EQ(program.factorCount, c.factorCount) << c.n1 << " " << c.n2 << " " << c.w;
    // For 10, 12, 8 this is 22 - 8 = 14: the denominator starts at N1 + N2 and has gone down by
    // one for each factor.
    EXPECT_EQ(program.denominatorFactor, SixByteReal{c.n1 + c.n2 - c.factorCount});
    EXPECT_GE(program.pointProbability, Heiltest::scaleThreshold());
  }
}

TEST_F(HeiltestRun, LargestAcceptedCountsEndAtTheBound) {
  ASSERT_EQ(run(input("0.05", "32767", "32767", "32767")), 0);
  const Lines lines = resultLines();
  ASSERT_GE(lines.size(), 2u);
  // Searches from the right because "<=" holds an equals sign too. stod skips the padding blanks
  // and stops at the percent sign.
  auto percentage = [](const std::string& line) { return std::stod(line.substr(line.rfind('=') + 1)); };
  // The last line has reached the bound of 5% and the one before it has not, so the table stops at
  // the first x that qualifies.
  EXPECT_GE(percentage(lines.back()), 5.0);
  EXPECT_LT(percentage(lines[lines.size() - 2]), 5.0);
  EXPECT_EQ(lines.back().rfind("P(X <= 16", 0), 0u) << lines.back();  // well below the mean 16383.5
}

// The dialog.

TEST_F(HeiltestRun, YAndCapitalYAndYesConfirm) {
  // Only the first character decides, in either case: "Yn" confirms although an n follows.
  for (const char* answer : {"y", "Y", "yes", "Yn"}) {
    ASSERT_EQ(run(input("0.05", "10", "12", "8", answer)), 0) << answer;
    EXPECT_EQ(dialogPasses(), 1) << answer;
    EXPECT_EQ(resultLines(), workedExampleLines) << answer;
    // run() does not empty the recorder, so without this the next answer would count two passes.
    recorder_ = {};
  }
}

TEST_F(HeiltestRun, OtherAnswersRepeatTheDialogFromAClearedWindow) {
  // The German "j" is no confirmation, and neither is " y", because a leading blank is not
  // skipped. The first pass uses other data than the second, so results from the wrong pass would
  // show.
  for (const char* answer : {"n", "N", "j", "J", " y", "x"}) {
    ASSERT_EQ(run(input("0.95", "1", "2", "1", answer) + input("0.05", "10", "12", "8")), 0) << answer;
    ASSERT_EQ(dialogPasses(), 2) << answer;
    // The first pass stays on its screen until the window is cleared.
    EXPECT_EQ(clearedPage(1).at(0), "Sicherheits- bzw. Irrtumswahrscheinlichkeit eingeben: 0.95");
    // The answer is the last row of the pass, so nothing was computed or written after it.
    EXPECT_EQ(clearedPage(1).back(), answer[0] == ' ' ? " y" : answer);
    EXPECT_EQ(finalPage().at(0), "Sicherheits- bzw. Irrtumswahrscheinlichkeit eingeben: 0.05");
    EXPECT_EQ(resultLines(), workedExampleLines) << answer;
    recorder_ = {};
  }
}

TEST_F(HeiltestRun, AnEmptyAnswerLineTakesOneMoreLineBeforeTheRepeat) {
  // "0.9" would be read as the bound if the extra line were not taken.
  ASSERT_EQ(run(input("0.95", "1", "2", "1", "") + "0.9\r" + input("0.05", "10", "12", "8")), 0);
  ASSERT_EQ(dialogPasses(), 2);
  // The extra line is echoed on the page of the first pass, which shows that it was read before
  // the window was cleared.
  EXPECT_EQ(clearedPage(1).back(), "0.9");
  EXPECT_EQ(resultLines(), workedExampleLines);
}

TEST_F(HeiltestRun, TextAfterANumberAndABlankIsSkipped) {
  // A number ends at the first blank and the rest of its line is dropped, so the 5 after 0.05 does
  // not become N1. Without the blank, as in "12x", the number is malformed.
  ASSERT_EQ(run("0.05 5\r10 x\r12 3\r8  \ry\r"), 0);
  EXPECT_EQ(console_->row(1), "Sicherheits- bzw. Irrtumswahrscheinlichkeit eingeben: 0.05 5");
  EXPECT_EQ(resultLines(), workedExampleLines);
}

TEST_F(HeiltestRun, EmptyLinesAtAPromptKeepItWaiting) {
  // An empty line and one of blanks come before the bound, and another empty one before N2. Taking
  // any of them as a value would shift all later numbers by one prompt.
  ASSERT_EQ(run("\r  \r0.05\r10\r\r12\r8\ry\r"), 0);
  EXPECT_EQ(resultLines(), workedExampleLines);
}

TEST_F(HeiltestRun, AnyRealNotationGivesTheSameNumbers) {
  for (const auto& [bound, n1, n2, w] : {std::array<const char*, 4>{"5E-2", "10", "12.0", "8"},
                                         {"0.05", "1.0E1", "1.2E1", "8.000"},
                                         {"+0.050", "10", "120E-1", "0.8e1"},
                                         {"50e-3", "10.", "12", "8"}}) {
    // A number that ends in its decimal point is malformed, as the next test shows for "10.", so
    // this row is typed as 10.0.
    const std::string n1Text = std::string(n1) == "10." ? "10.0" : n1;
    ASSERT_EQ(run(input(bound, n1Text, n2, w)), 0) << bound << " " << n1 << " " << n2 << " " << w;
    EXPECT_EQ(resultLines(), workedExampleLines) << bound << " " << n1 << " " << n2 << " " << w;
    recorder_ = {};
  }
}

TEST_F(HeiltestRun, AMalformedNumberStopsWithRuntimeError106) {
  // Each script ends at its bad number: a decimal comma, the letter O for a zero, a trailing
  // letter, no digit before or after the point, no digit after E, a sign alone.
  for (const char* script :
       {"0,05\r", "0.05\r1O\r", "0.05\r10\r12x\r", "0.05\r10\r12\r.5\r", "0.05\r10.\r", "0.05\r10\r12\r8E\r", "-\r"}) {
    ASSERT_EQ(run(script), 106) << script;
    EXPECT_EQ(finalPage().back(), "Runtime error 106 at 0001:0002.") << script;
    // One pass means that the error ended the program instead of repeating the dialog.
    EXPECT_EQ(dialogPasses(), 1) << script;
    recorder_ = {};
  }
}

TEST_F(HeiltestRun, ANumberBeyondTheRangeStopsWithRuntimeError205) {
  // The notation is valid but the value lies above the largest real, about 1.7E38, hence a
  // different code from that of a malformed number.
  ASSERT_EQ(run("1E39\r"), 205);
  EXPECT_EQ(finalPage().back(), "Runtime error 205 at 0004:0002.");
}

// Data the computation cannot take are refused after the confirmation.

struct RefusalCase {
  const char* name;
  const char *bound, *n1, *n2, *w;
  // The full message, expected as a row of the screen in the dialog and after the program name on
  // stderr.
  const char* condition;
};

void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }

class Refusal : public HeiltestRun, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(Refusal, NamesTheConditionWaitsForAKeyAndAsksAgain) {
  // The script holds a complete confirmed data set that is refused, one key for the pause, and a
  // second data set that is accepted.
  const auto& c = GetParam();
  // If the key were not read, "x0.05" would be a malformed number.
  ASSERT_EQ(run(input(c.bound, c.n1, c.n2, c.w) + "x" + input("0.05", "10", "12", "8")), 0);
  ASSERT_EQ(dialogPasses(), 2);
  const Lines& refused = clearedPage(1);
  // Guards the end() - 5 below, which needs at least five rows to be valid.
  ASSERT_GE(refused.size(), 15u);
  // The tail begins with the echoed confirmation, so the data are checked only after the user has
  // said yes.
  const Lines expectedTail = {"y", "", "Mit diesen Angaben kann nicht gerechnet werden:", c.condition,
                              "Weiter mit einer beliebigen Taste."};
  EXPECT_EQ(Lines(refused.end() - 5, refused.end()), expectedTail);
  // N1 is echoed as typed, 2.5 or 1E30 for instance, and not as the number read from it.
  EXPECT_EQ(refused.at(1), std::string("Zahl der mit Mittel A Behandelten eingeben (N1): ") + c.n1);
  EXPECT_EQ(resultLines(), workedExampleLines);
  EXPECT_EQ(console_->keys.remaining(), 0u);
}

// The same data on the command line: the reason on stderr, exit code 2.
TEST_P(Refusal, TheCommandLineGivesTheReasonAndExitCodeTwo) {
  const auto& c = GetParam();
  const auto run = common::testing::runCommandLine<Heiltest>(commandLineDefinition, {c.n1, c.n2, c.w, c.bound});
  EXPECT_EQ(run.code, 2);
  EXPECT_EQ(run.err, std::string("heiltest: ") + c.condition + "\n");
  EXPECT_EQ(run.out, "");
}

// N2 below W makes P(X = 0) zero, and no scaling lifts a zero to the threshold. With N1 = 0 and W
// = 0 the end test, first made at x = 1, meets neither count, and a sum of 1 stays below 1.5.
// 1.000000000001 is refused because 1E-12 exceeds half a unit above 1, 2^-40 or about 9.1E-13, so
// it is stored as the next real after 1. WAbove32767 sets N2 to 40000 so that only the limit on W
// is broken.
INSTANTIATE_TEST_SUITE_P(
    Conditions, Refusal,
    ::testing::Values(
        RefusalCase{"N1Negative", "0.05", "-1", "12", "8", "N1 muß eine ganze Zahl und darf nicht negativ sein."},
        RefusalCase{"N1Fraction", "0.05", "2.5", "12", "8", "N1 muß eine ganze Zahl und darf nicht negativ sein."},
        RefusalCase{"N1Tiny", "0.05", "1E-30", "12", "8", "N1 muß eine ganze Zahl und darf nicht negativ sein."},
        RefusalCase{"N2Negative", "0.05", "10", "-12", "8", "N2 muß eine ganze Zahl und darf nicht negativ sein."},
        RefusalCase{"N2Fraction", "0.05", "10", "12.5", "8", "N2 muß eine ganze Zahl und darf nicht negativ sein."},
        RefusalCase{"WFraction", "0.05", "10", "12", "7.5", "W muß eine ganze Zahl und darf nicht negativ sein."},
        RefusalCase{"WNegative", "0.05", "10", "12", "-1", "W muß eine ganze Zahl und darf nicht negativ sein."},
        // Would never end the scaling of the start product.
        RefusalCase{"N2BelowW", "0.05", "10", "5", "8", "Es muß N2 >= W sein."},
        RefusalCase{"N2BelowWByOne", "0.05", "0", "7", "8", "Es muß N2 >= W sein."},
        RefusalCase{"N1Above32767", "0.05", "32768", "12", "8", "N1 darf höchstens 32767 sein."},
        RefusalCase{"N1Huge", "0.05", "1E30", "12", "8", "N1 darf höchstens 32767 sein."},
        RefusalCase{"WAbove32767", "0.05", "10", "40000", "32768", "W darf höchstens 32767 sein."},
        // Would never end the tabulation.
        RefusalCase{"BoundAboveOneNoCounts", "1.5", "0", "5", "0", "Die Wahrscheinlichkeit darf höchstens 1 sein."},
        RefusalCase{"BoundJustAboveOne", "1.000000000001", "10", "12", "8",
                    "Die Wahrscheinlichkeit darf höchstens 1 sein."}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(HeiltestRun, ARefusalWaitsForAnyKeyIncludingOnesWithoutACharacter) {
  // {F1} in the script is one key press that yields no character. If it did not end the pause, the
  // first character of the next data set would, and 0.05 would lose its zero.
  ASSERT_EQ(run(input("0.05", "10", "5", "8") + "{F1}" + input("0.05", "10", "12", "8")), 0);
  EXPECT_EQ(dialogPasses(), 2);
  EXPECT_EQ(resultLines(), workedExampleLines);
}

TEST_F(HeiltestRun, RefusedUntilTheDataAreRight) {
  // Four passes: N2 below W, a bound of 2, valid data answered with n, and valid data confirmed. A
  // blank follows each refusal as the awaited key; the n needs none, since declining does not
  // pause.
  ASSERT_EQ(run(input("0.05", "10", "5", "8") + " " + input("2", "10", "12", "8") + " " +
                input("0.05", "10", "12", "8", "n") + input("0.05", "10", "12", "8")),
            0);
  EXPECT_EQ(dialogPasses(), 4);
  // The condition is the last row but one, above the request for a key.
  EXPECT_EQ(clearedPage(2).at(clearedPage(2).size() - 2), "Die Wahrscheinlichkeit darf höchstens 1 sein.");
  EXPECT_EQ(resultLines(), workedExampleLines);
}

// Every valid small data set: no runtime error, every shown percentage is
// the exact cumulative hypergeometric probability to two decimals, and the
// lines run from the first x above 0.00004 to the first x that meets the end
// test.
TEST(HeiltestSweep, SmallDataSetsMatchTheExactDistribution) {
  const double bounds[] = {-0.5, 0, 0.05, 0.5, 0.95, 1};
  int checked = 0;
  for (int n1 = 0; n1 <= 12; ++n1)
    for (int n2 = 0; n2 <= 12; ++n2)
      for (int w = 0; w <= n2; ++w) {
        // Exact P(X <= x) for x = 0 .. min(n1, w), from binomial coefficients.
        auto choose = [](int n, int k) {
          // Zero for impossible selections removes the terms with x above N1 or W, so the sum
          // below needs no limits of its own.
          if (k < 0 || k > n) return 0.0L;
          long double c = 1;
          // After step i, c is C(n - k + i, i), a whole number, so each division is exact. C(5,2)
          // runs 1 * 4 / 1 = 4, then 4 * 5 / 2 = 10.
          for (int i = 1; i <= k; ++i) c = c * (n - k + i) / i;
          return c;
        };
        std::vector<long double> cumulative;
        long double sum = 0;
        // Goes to x = 1 at least, even when N1 or W is 0, because the tabulation always takes that
        // step and the search for the end reads cumulative[1].
        for (int x = 0; x <= std::max(1, std::min(n1, w)); ++x) {
          sum += choose(n1, x) * choose(n2, w - x) / choose(n1 + n2, w);
          cumulative.push_back(sum);
        }
        for (double bound : bounds) {
          TestConsole console;
          Heiltest program(console.console);
          program.N1 = SixByteReal{n1};
          program.N2 = SixByteReal{n2};
          program.W = SixByteReal{w};
          program.probabilityBound = SixByteReal::fromDecimal(common::fromUtf8(std::to_string(bound)));
          ASSERT_EQ(program.violatedCondition(), common::Text());
          // Calls the tabulation without the dialog, so the screen holds nothing but result lines.
          // There are at most 13 of them, for x = 0 to 12.
          ASSERT_EQ(console.run([&] { program.tabulateCumulative(); }), 0);
          // The end: the first x >= 1 at N1 or W or at the bound; skipped
          // where the bound test would decide on a near tie.
          int end = 1;
          bool nearTie = false;
          for (;; ++end) {
            // Tests for equality, as x starts at 1: with N1 = 0 or W = 0 that count is not met,
            // and the bound has to end the loop.
            if (end == n1 || end == w) break;
            nearTie = nearTie || std::fabs(static_cast<double>(cumulative[end]) - bound) < 1e-9;
            if (cumulative[end] >= bound) break;
          }
          if (nearTie) continue;
          // Lines above 0.00004 up to the end, the percentage to two
          // decimals, halves away from zero; skipped where the exact value
          // lies too near a threshold or a half for a 12-digit real to decide.
          std::vector<std::string> expected;
          for (int x = 0; x <= end; ++x) {
            // hundredths counts hundredths of a percent: 0.156347 becomes 1563.47, which rounds to
            // 1563 and prints as 15.63.
            const long double c = cumulative[x];
            const long double hundredths = c * 10000;
            nearTie = nearTie || std::fabs(static_cast<double>(c) - 4e-5) < 1e-9 ||
                      std::fabs(static_cast<double>(hundredths - std::floor(hundredths)) - 0.5) < 1e-6;
            if (c <= 4e-5L) continue;
            char line[40];
            std::snprintf(line, sizeof line, "P(X <= %2d) = %5.2f%%", x,
                          static_cast<double>(std::llround(static_cast<double>(hundredths))) / 100);
            expected.push_back(line);
          }
          if (nearTie) continue;
          std::vector<std::string> got;
          for (int y = 1; y <= common::screenRows; ++y)
            if (!console.row(y).empty()) got.push_back(console.row(y));
          EXPECT_EQ(got, expected) << n1 << " " << n2 << " " << w << " " << bound;
          ++checked;
        }
      }
  // The loops give 1183 data sets with 6 bounds each, 7098 runs. The limit fails the test if the
  // near ties were to skip too many of them.
  EXPECT_GT(checked, 4000);
}

TEST(HeiltestCommandLine, MalformedOperandsAreNamedWithTheirRange) {
  struct Case {
    std::vector<const char*> args;
    const char* message;
  };
  // An operand that cannot be read is quoted back with its allowed range. 1E99 is well formed but
  // too large for the type, and it gets the same message instead of a runtime error.
  const Case cases[] = {
      {{"zehn", "12", "8", "0.05"}, "heiltest: N1 muß eine ganze Zahl von 0 bis 32767 sein, nicht \"zehn\".\n"},
      {{"10", "12x", "8", "0.05"}, "heiltest: N2 muß eine ganze Zahl, mindestens W sein, nicht \"12x\".\n"},
      {{"10", "12", "", "0.05"}, "heiltest: W muß eine ganze Zahl von 0 bis 32767 sein, nicht \"\".\n"},
      {{"10", "12", "8", "5%"}, "heiltest: GRENZE muß eine Zahl bis höchstens 1 sein, nicht \"5%\".\n"},
      {{"1E99", "12", "8", "0.05"}, "heiltest: N1 muß eine ganze Zahl von 0 bis 32767 sein, nicht \"1E99\".\n"},
  };
  for (const Case& c : cases) {
    const auto run = common::testing::runCommandLine<Heiltest>(commandLineDefinition, c.args);
    EXPECT_EQ(run.code, 2) << c.message;
    EXPECT_EQ(run.err, c.message);
    EXPECT_EQ(run.out, "");
  }
  // Any real notation, as in the dialog.
  EXPECT_EQ(common::testing::runCommandLine<Heiltest>(commandLineDefinition, {"1.0E1", "12.0", "8", "5E-2"}).out,
            "P(X <=  0) =  0.15%\nP(X <=  1) =  2.63%\nP(X <=  2) = 15.63%\n");
  // With an operand missing, no value is examined: the usage line is the whole error output, and
  // the code is 2 as for bad data.
  const auto count = common::testing::runCommandLine<Heiltest>(commandLineDefinition, {"10", "12", "8"});
  EXPECT_EQ(count.code, 2);
  EXPECT_EQ(count.err, common::usageLine(commandLineDefinition));
}

// x,P for each result line, P the cumulative probability as a fraction:
// rounded to percent with two decimals it gives the line's value.
TEST(HeiltestCommandLine, CsvRowsCarryTheFractionOfEachLine) {
  const auto text = common::testing::runCommandLine<Heiltest>(commandLineDefinition, {"500", "500", "500", "0.05"});
  const auto csv =
      common::testing::runCommandLine<Heiltest>(commandLineDefinition, {"--csv", "500", "500", "500", "0.05"});
  ASSERT_EQ(csv.code, 0);
  const Lines lines = linesOf(text.out);
  Lines rows = linesOf(csv.out);
  // One row more than the text output has lines, for the header.
  ASSERT_EQ(rows.size(), lines.size() + 1);
  EXPECT_EQ(rows[0], "x,P(X<=x)\r");
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& row = rows[i + 1];
    // CSV rows end in "\r\n"; linesOf took the '\n', so the '\r' must still be there. stold stops
    // at it below.
    ASSERT_EQ(row.back(), '\r');
    const auto comma = row.find(',');
    const long double fraction = std::stold(row.substr(comma + 1));
    const std::string x = row.substr(0, comma);
    char expected[64];
    // Rebuilds the text line from the fraction: 5.612441710E-05 times 10000 is 0.56, rounded to 1,
    // which prints as 0.01 for x = 219.
    std::snprintf(expected, sizeof expected, "P(X <= %2s) = %5.2f%%", x.c_str(),
                  std::round(static_cast<double>(fraction) * 10000) / 100);
    EXPECT_EQ(lines[i], expected);
  }
  EXPECT_EQ(rows[1], "219,5.612441710E-05\r");
  const auto german =
      common::testing::runCommandLine<Heiltest>(commandLineDefinition, {"--csv=de", "500", "500", "500", "0.05"});
  // The German form uses a decimal comma, so the separator becomes a semicolon to keep the two
  // apart.
  EXPECT_EQ(linesOf(german.out)[1], "219;5,612441710E-05\r");
}

}  // namespace
}  // namespace heiltest
