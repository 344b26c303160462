// The report of a run: header, the two detailed samples, the separator, the
// lines of counts with their page breaks, on the screen and the printer.
#include <gtest/gtest.h>

#include <algorithm>

#include "stichsim/tests/harness.h"

namespace stichsim::testing {
namespace {

using common::testing::readFixture;

const std::string separator = "Für die folgenden Simulationen werden nur noch die Anzahl der Erfolge angegeben:";
const std::string pageBreakPrompt = " Bitte Taste drücken .... ";
const std::string repeatPrompt = "Eine weitere Simulation durchführen ? (J/N)";

// Rows from..to of the screen.
std::vector<std::string> rows(const Harness& h, int from, int to) {
  std::vector<std::string> out;
  for (int y = from; y <= to; ++y) out.push_back(h.row(y));
  return out;
}

// The counts of all lines of counts, in order.
std::vector<int> allCounts(const std::vector<std::string>& lines) {
  std::vector<int> counts;
  for (const std::string& line : lines)
    if (isCountLine(line)) {
      const std::vector<int> c = countsOf(line);
      counts.insert(counts.end(), c.begin(), c.end());
    }
  return counts;
}

bool isOutcomePiece(const std::string& line) {
  return !line.empty() && line.find_first_not_of("01") == std::string::npos;
}

TEST(ReportHeader, LinesFromTheParameters) {
  Harness h(dialogKeys("50", "0.3", "100") + "n");
  EXPECT_EQ(h.run(), 0);
  EXPECT_EQ(rows(h, 1, 5), (std::vector<std::string>{
                               "                   H y p o t h e s e n t e s t",
                               "                   Ho: p = 0.5    H1: p > 0.5    Signifikanzniveau: 5 %",
                               "",
                               "    100 Stichproben-Simulationen für n =    50 und \"wahres\" p = 0.3000",
                               "",
                           }));
}

TEST(ReportHeader, EmptyAndLongLabels) {
  {
    Harness h(dialogKeys("5", "0.5", "3", "B", "", "", "") + "n");
    h.run();
    EXPECT_EQ(h.row(2), "                   Ho:     H1:     Signifikanzniveau:");
  }
  {
    // 84 characters: the line goes on in the next row.
    Harness h(dialogKeys("5", "0.5", "3", "B", "ÄÖÜäöüß123xx", "H1H1H1H1H1", "0.05000000") + "n");
    h.run();
    EXPECT_EQ(h.row(2), "                   Ho: ÄÖÜäöüß123    H1: H1H1H1H1H1    Signifikanzniveau: 0.0500");
    EXPECT_EQ(h.row(3), "0000");
    EXPECT_EQ(h.row(4), "");
    EXPECT_EQ(h.row(5).substr(0, 6), "    3 ");
  }
}

TEST(Report, WholeFirstPageOnTheScreen) {
  Harness h(dialogKeys("76", "0.5", "3") + "n", 4711);
  EXPECT_EQ(h.run(), 0);
  EXPECT_EQ(h.screenText(), readFixture(FIXTURE_DIR "/page_n76.txt"));
  EXPECT_EQ(h.attributeRuns(24), "1E*19 61*44 1E*17");
  for (int y = 1; y <= 23; ++y) EXPECT_EQ(h.attributeRuns(y), "1E*80") << "row " << y;
}

// The 0/1 strings wrap at the line width; every piece counts as a line.
TEST(DetailedRuns, StringsWrapAtTheLineWidth) {
  struct Case {
    const char* device;
    int n;
    std::vector<std::size_t> pieces;
  };
  const Case cases[] = {
      {"B", 75, {75}}, {"B", 76, {75, 1}}, {"B", 250, {75, 75, 75, 25}}, {"B", 1, {1}},
      {"D", 70, {70}}, {"D", 71, {70, 1}}, {"D", 250, {70, 70, 70, 40}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.device) + " n=" + std::to_string(c.n));
    const std::uint64_t seed = 99;
    Harness h(dialogKeys(std::to_string(c.n), "0.4", "2", c.device), seed);
    ASSERT_EQ(h.run([&] {
      h.program.readParameters();
      h.program.runDetailedSimulations();
    }),
              0);
    std::vector<std::string> lines;
    if (std::string(c.device) == "B") {
      lines = rows(h, 6, 25);
    } else {
      lines = printedLines(h.printed());
      lines.erase(lines.begin(), lines.begin() + 5);
    }
    const std::vector<int> expected = replaySuccesses(seed, c.n * 2, 0.4L, 1);
    std::size_t at = 0;
    std::string drawn;
    for (int run = 1; run <= 2; ++run) {
      ASSERT_EQ(lines[at++], "Simulation Nr. " + std::to_string(run));
      std::string outcome;
      for (std::size_t length : c.pieces) {
        ASSERT_TRUE(isOutcomePiece(lines[at])) << lines[at];
        EXPECT_EQ(lines[at].size(), length);
        outcome += lines[at++];
      }
      const auto ones = std::count(outcome.begin(), outcome.end(), '1');
      EXPECT_EQ(lines[at++], "    Anzahl Erfolge (=1) : " + std::to_string(ones));
      EXPECT_EQ(lines[at++], "");
      drawn += outcome;
    }
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), '1'), expected[0]);
    EXPECT_EQ(h.program.report.lineCount, static_cast<int>(2 * (c.pieces.size() + 3)));
    if (std::string(c.device) == "D") {
      // The screen is cleared and shows nothing of the report.
      for (int y = 1; y <= 25; ++y) EXPECT_EQ(h.row(y), "") << "row " << y;
    }
  }
}

TEST(Separator, FillsItsScreenRowAndLeavesTheNextEmpty) {
  Harness h(dialogKeys("10", "0.5", "2"));
  ASSERT_EQ(h.run([&] {
    h.program.readParameters();
    h.program.runDetailedSimulations();
    h.program.writeSeparatorLine();
  }),
            0);
  ASSERT_EQ(separator.size(), 81u);  // 80 characters, the ü in two bytes
  EXPECT_EQ(h.row(10), "Simulation Nr. 2");
  EXPECT_EQ(h.row(14), separator);
  EXPECT_EQ(h.row(15), "");
  EXPECT_EQ(h.console.whereX(), 1);
  EXPECT_EQ(h.console.whereY(), 16);
  EXPECT_EQ(h.program.report.lineCount, 9);
}

TEST(CountOnlyRuns, SimulationCountsZeroToThree) {
  for (int count = 0; count <= 3; ++count) {
    SCOPED_TRACE("count " + std::to_string(count));
    const std::uint64_t seed = 5;
    Harness h(dialogKeys("10", "0.5", std::to_string(count)) + "n", seed);
    EXPECT_EQ(h.run(), 0);
    EXPECT_EQ(h.row(4).substr(0, 5), "    " + std::to_string(count));
    EXPECT_EQ(h.row(6), "Simulation Nr. 1");
    EXPECT_EQ(h.row(10), "Simulation Nr. 2");
    EXPECT_EQ(h.row(14), separator);
    // The first sample of the counts-only phase repeats the first of the
    // detailed phase, as both start from the same seed here.
    const std::string expected = count == 3 ? std::to_string(replaySuccesses(seed, 10, 0.5L, 1)[0]) + "," : "";
    EXPECT_EQ(h.row(16), expected);
    for (int y = 17; y <= 23; ++y) EXPECT_EQ(h.row(y), "") << "row " << y;
    EXPECT_EQ(h.row(24), std::string(19, ' ') + repeatPrompt);
    EXPECT_TRUE(h.program.countList.empty());
  }
}

// Two-digit counts: 18 to a line on the screen (72 characters with the
// final blank), 17 on the printer (68).
TEST(CountOnlyRuns, LinesOfTwoDigitCounts) {
  const std::uint64_t seed = 3;
  const std::vector<int> expected = replaySuccesses(seed, 60, 0.5L, 115);
  ASSERT_TRUE(std::all_of(expected.begin(), expected.end(), [](int k) { return k >= 10 && k <= 99; }));
  {
    Harness h(dialogKeys("60", "0.5", "117") + "n", seed);
    h.watchPageBreaks();
    EXPECT_EQ(h.run(), 0);
    EXPECT_TRUE(h.pageBreakScreens.empty());
    for (int y = 16; y <= 21; ++y) {
      EXPECT_EQ(h.row(y).size(), 71u) << "row " << y;
      EXPECT_EQ(countsOf(h.row(y)).size(), 18u) << "row " << y;
    }
    EXPECT_EQ(countsOf(h.row(22)).size(), 7u);
    EXPECT_EQ(h.row(23), "");
    const std::vector<std::string> shown = rows(h, 16, 22);
    for (const std::string& line : shown) EXPECT_TRUE(isCountLine(line + " ")) << line;
    std::vector<int> counts;
    for (const std::string& line : shown) {
      const std::vector<int> c = countsOf(line);
      counts.insert(counts.end(), c.begin(), c.end());
    }
    EXPECT_EQ(counts, expected);
  }
  {
    Harness h(dialogKeys("60", "0.5", "117", "D") + "n", seed);
    EXPECT_EQ(h.run(), 0);
    std::vector<std::string> lines = printedLines(h.printed());
    std::vector<std::string> countLines;
    std::copy_if(lines.begin(), lines.end(), std::back_inserter(countLines), isCountLine);
    ASSERT_EQ(countLines.size(), 7u);
    for (std::size_t i = 0; i + 1 < countLines.size(); ++i) {
      EXPECT_EQ(countLines[i].size(), 68u) << countLines[i];
      EXPECT_EQ(countsOf(countLines[i]).size(), 17u) << countLines[i];
    }
    EXPECT_EQ(allCounts(lines), expected);
  }
}

// Lines of counts come in groups once the list passes 240 characters; the
// page may break between two lines of one group, which then goes on below
// the header of the new page.
TEST(PageBreak, BetweenTwoLinesOfOneGroup) {
  const std::uint64_t seed = 3;
  Harness h(dialogKeys("60", "0.5", "171") + "xn", seed);
  h.watchPageBreaks();
  EXPECT_EQ(h.run(), 0);
  ASSERT_EQ(h.pageBreakScreens.size(), 1u);
  const std::vector<std::string> first = [&] {
    std::vector<std::string> out;
    std::string s = h.pageBreakScreens[0];
    for (std::size_t at; (at = s.find('\n')) != std::string::npos; s.erase(0, at + 1)) out.push_back(s.substr(0, at));
    return out;
  }();
  // Groups of three lines: rows 16-18, 19-21 and the first of the third at
  // row 22, then the page is full.
  for (int y = 16; y <= 22; ++y) EXPECT_EQ(countsOf(first[y - 1]).size(), 18u) << "row " << y;
  EXPECT_EQ(first[22], "");
  EXPECT_EQ(first[23], std::string(29, ' ') + pageBreakPrompt.substr(0, pageBreakPrompt.size() - 1));
  // The second page: the header again, the rest of the group, the last line.
  EXPECT_EQ(h.row(1), "                   H y p o t h e s e n t e s t");
  EXPECT_EQ(h.row(4).substr(0, 8), "    171 ");
  EXPECT_EQ(countsOf(h.row(6)).size(), 18u);
  EXPECT_EQ(countsOf(h.row(7)).size(), 18u);
  EXPECT_EQ(countsOf(h.row(8)).size(), 7u);
  EXPECT_EQ(h.row(9), "");
  std::vector<std::string> shown(first.begin() + 15, first.begin() + 22);
  for (int y = 6; y <= 8; ++y) shown.push_back(h.row(y));
  EXPECT_EQ(allCounts([&] {
              for (std::string& line : shown) line += ' ';
              return shown;
            }()),
            replaySuccesses(seed, 60, 0.5L, 169));
}

// The last line of counts is never followed by a page-break check, even
// when it fills the page.
TEST(PageBreak, NoneAfterTheLastLineOfCounts) {
  struct Case {
    int simulations;
    std::size_t pageBreaks;
    int lastRow;  // of the last line of counts
  };
  // n = 1: lines of 24 counts; the page holds 6 checked lines.
  for (const Case c : {Case{160, 0, 22}, Case{178, 1, 6}}) {
    SCOPED_TRACE("simulations " + std::to_string(c.simulations));
    Harness h(dialogKeys("1", "0.5", std::to_string(c.simulations)) + std::string(c.pageBreaks, 'x') + "n");
    h.watchPageBreaks();
    EXPECT_EQ(h.run(), 0);
    EXPECT_EQ(h.pageBreakScreens.size(), c.pageBreaks);
    EXPECT_EQ(h.keys.remaining(), 0u);
    EXPECT_TRUE(isCountLine(h.row(c.lastRow) + " "));
    EXPECT_EQ(h.row(c.lastRow + 1), "");
  }
}

// A page on the printer: the detailed runs, the separator and the lines of
// counts up to 55 counted lines; the header follows at once, no form feed.
// The page-break prompt stays on the console.
TEST(PageBreak, OnThePrinterWithThePromptOnTheConsole) {
  const std::uint64_t seed = 8;
  Harness h(dialogKeys("60", "0.5", "2000", "D") + "xxxxxxxxxx", seed);
  h.watchPageBreaks();
  EXPECT_EQ(h.run(), 0);
  ASSERT_EQ(h.pageBreakScreens.size(), 2u);
  for (const std::string& screen : h.pageBreakScreens)
    EXPECT_EQ(screen, std::string(23, '\n') + std::string(29, ' ') + " Bitte Taste drücken ....\n\n");
  EXPECT_EQ(h.keys.remaining(), 7u);  // two page breaks and the repeat prompt

  const std::string text = h.printed();
  EXPECT_EQ(text.find('\f'), std::string::npos);
  EXPECT_TRUE(h.printer.jobs[0]->closed);
  const std::vector<std::string> lines = printedLines(text);
  const std::string headerStart = "                   H y p o t h e s e n t e s t ";
  std::vector<std::size_t> headers;
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i] == headerStart) headers.push_back(i);
  ASSERT_EQ(headers.size(), 3u);
  EXPECT_EQ(headers[0], 0u);
  // Printer limit 55 less the reserve 1: the page ends at the 55th counted line.
  EXPECT_EQ(headers[1] - headers[0], 5u + 55u);
  EXPECT_EQ(headers[2] - headers[1], 5u + 55u);
  EXPECT_EQ(lines[5 + 8], separator);
  for (std::size_t i = headers[1]; i < headers[1] + 5; ++i) EXPECT_EQ(lines[i], lines[i - headers[1]]);
  EXPECT_EQ(allCounts(lines), replaySuccesses(seed, 60, 0.5L, 1998));
}

// Every accepted number of simulations runs to its end: the run counter
// passes 32767.
TEST(CountOnlyRuns, TheLargestCountRunsToItsEnd) {
  Harness h(dialogKeys("1", "0.5", "65535", "D") + std::string(200, 'x'));
  EXPECT_EQ(h.run(), 0);
  const std::vector<std::string> lines = printedLines(h.printed());
  EXPECT_EQ(lines[3], "    65535 Stichproben-Simulationen für n =     1 und \"wahres\" p = 0.5000");
  EXPECT_EQ(allCounts(lines).size(), 65533u);
  EXPECT_EQ(h.program.runNumber, 65536);
}

// With the last piece of each 0/1 string counted, the page breaks before a
// line of counts could reach row 24, where the prompts stand; this holds
// for every sample size, also with the header's label line wrapped.
TEST(PageBreak, NoLineOfCountsOnRow24) {
  for (const char* label : {"", "0123456789"}) {
    for (int n = 1; n <= 250; ++n) {
      Harness h(dialogKeys(std::to_string(n), "0.5", "300", "B", label, label, label) + std::string(10, 'x'), n);
      h.watchPageBreaks();
      std::string seenOnRow24;
      h.terminal.onPresent = [&](const common::Screen& screen) {
        for (int x = 1; x <= 19; ++x)
          if (screen.cell(x, 24).ch != U' ' && seenOnRow24.empty()) seenOnRow24 = h.row(24);
      };
      ASSERT_EQ(h.run(), 0);
      EXPECT_EQ(seenOnRow24, "") << "n = " << n << ", labels '" << label << "'";
      EXPECT_GE(h.pageBreakScreens.size(), 1u) << "n = " << n;
    }
  }
}

TEST(Seeding, EachPhaseSeedsTheGeneratorOnce) {
  Harness h(dialogKeys("10", "0.5", "5") + "J" + dialogKeys("10", "0.5", "5") + "n");
  int seedings = 0;
  h.program.seedRandom = [&](common::Random& random) {
    ++seedings;
    random.seed(1);
  };
  EXPECT_EQ(h.run(), 0);
  EXPECT_EQ(seedings, 4);
}

}  // namespace
}  // namespace stichsim::testing
