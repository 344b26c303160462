// The parameter dialog: its rows, numbers refused in place, labels, and the
// texts made from the parameters.
#include <gtest/gtest.h>

#include "stichsim/tests/harness.h"

namespace stichsim::testing {
namespace {

using common::testing::readFixture;

const std::string nPrompt = "               Stichprobenumfang (höchstens 250)   n = ";
const std::string pPrompt = "               \"wahrer\" Parameter für Erfolg p = ";
const std::string countPrompt = "               Anzahl Simulationen: ";
const std::string deviceQuestion = "            Ausgabe auf dem (B)ildschirm oder auf dem (D)rucker ? ";

TEST(Dialog, RowsOnClearedScreen) {
  Harness h(dialogKeys("20", "0.5", "100", "B"));
  h.console.writeLine(U"Reste eines früheren Laufs");
  EXPECT_EQ(h.run([&] { h.program.readParameters(); }), 0);
  EXPECT_EQ(h.screenText(), readFixture(FIXTURE_DIR "/dialog.txt"));
  // The frame's corners stand above the title's asterisks.
  EXPECT_EQ(h.row(1).find('*'), 12u);
  EXPECT_EQ(h.row(2).find('*'), 12u);
  EXPECT_EQ(h.row(2).rfind('*'), 66u);
  EXPECT_EQ(h.row(1).rfind('*'), 66u);
  // Everything in yellow on blue, but the letters B and D.
  for (int y = 1; y <= 25; ++y) {
    if (y == 19) continue;
    EXPECT_EQ(h.attributeRuns(y), "1E*80") << "row " << y;
  }
  EXPECT_EQ(h.attributeRuns(19), "1E*29 73*1 1E*25 73*1 1E*24");
  EXPECT_EQ(h.console.whereX(), 1);
  EXPECT_EQ(h.console.whereY(), 21);

  EXPECT_EQ(h.program.h0Label.str(), U"p = 0.5");
  EXPECT_EQ(h.program.n, 20);
  EXPECT_EQ(h.program.p, 0.5L);
  EXPECT_EQ(h.program.simulationCount, 100);
  EXPECT_EQ(h.program.nText.str(), U"   20");
  EXPECT_EQ(h.program.pText.str(), U"0.5000");
  EXPECT_EQ(h.program.simulationCountText.str(), U"100");
  EXPECT_EQ(h.program.report.outputDevice, common::OutputDevice::Screen);
  EXPECT_EQ(h.program.report.lineWidth, 75);
  EXPECT_EQ(h.keys.remaining(), 0u);
}

// Numbers are judged as typed: nothing is reduced to 16 bits before the
// range test, and a refused entry is wiped with the next one typed in its
// place.
TEST(Dialog, RefusedSampleSizesAskedAgainInPlace) {
  struct Case {
    const char* typed;
    int accepted;
  };
  const Case cases[] = {
      {"0\r251\r250", 250},       // the bounds
      {"65537\r1", 1},            // not taken as 65537 mod 65536 = 1
      {"65786\r77", 77},          // not taken as 250
      {"-1\r-65535\r9", 9},       // not taken as 65535 or 1
      {"4711 12\r25 Stück", 25},  // the rest of the line is dropped
      {"$FA", 250},
  };
  for (const Case& c : cases) {
    Harness h(dialogKeys(c.typed, "0.5", "10"));
    EXPECT_EQ(h.run([&] { h.program.readParameters(); }), 0) << c.typed;
    EXPECT_EQ(h.program.n, c.accepted) << c.typed;
    const std::string typed = c.typed;
    const std::string lastTyped = typed.substr(typed.rfind('\r') == std::string::npos ? 0 : typed.rfind('\r') + 1);
    EXPECT_EQ(h.row(12), nPrompt + lastTyped) << c.typed;
    EXPECT_EQ(h.row(13), "") << c.typed;
    EXPECT_EQ(h.row(14), pPrompt + "0.5") << c.typed;
    EXPECT_EQ(h.attributeRuns(12), "1E*80") << c.typed;
  }
}

TEST(Dialog, RefusedEntryWipedWithTheCursorBehindThePrompt) {
  Harness h(dialogKeys("0\r7", "0.5", "10"));
  std::vector<std::pair<int, int>> cursorAtKey;
  std::vector<std::string> row12AtKey;
  h.keys.onKey = [&] {
    cursorAtKey.emplace_back(h.console.whereX(), h.console.whereY());
    row12AtKey.push_back(h.row(12));
  };
  h.run([&] { h.program.readParameters(); });
  // Keys 0-19 are the labels; "0" and Enter follow, then the "7". The
  // prompt is 55 characters long.
  ASSERT_GT(cursorAtKey.size(), 22u);
  EXPECT_EQ(cursorAtKey[20], std::pair(56, 12));
  EXPECT_EQ(row12AtKey[21], nPrompt + "0");
  EXPECT_EQ(cursorAtKey[22], std::pair(56, 12));
  EXPECT_EQ(row12AtKey[22] + " ", nPrompt);
  EXPECT_EQ(h.program.n, 7);
}

TEST(Dialog, RefusedProbabilitiesAndCountsAskedAgainInPlace) {
  Harness h(dialogKeys("10", "0\r1\r1.5\r-0.2\r0.00001", "-1\r65536\r100000\r65535"));
  EXPECT_EQ(h.run([&] { h.program.readParameters(); }), 0);
  EXPECT_EQ(h.row(14), pPrompt + "0.00001");
  EXPECT_EQ(h.row(15), "");
  EXPECT_EQ(h.row(16), countPrompt + "65535");
  EXPECT_EQ(h.row(17), "");
  EXPECT_EQ(h.row(19), deviceQuestion + "B");
  EXPECT_EQ(h.program.pText.str(), U"0.0000");
  EXPECT_EQ(h.program.simulationCount, 65535);
  EXPECT_EQ(h.program.simulationCountText.str(), U"65535");
}

TEST(Dialog, CountsFromZeroAccepted) {
  for (const char* count : {"0", "1", "32767", "32768"}) {
    Harness h(dialogKeys("10", "0.5", count));
    EXPECT_EQ(h.run([&] { h.program.readParameters(); }), 0) << count;
    EXPECT_EQ(h.row(16), countPrompt + count);
    EXPECT_EQ(common::toUtf8(h.program.simulationCountText.view()), count);
  }
}

TEST(Dialog, EmptyLineMovesTheEntryDownOneRow) {
  {
    Harness h(dialogKeys("\r20", "0.5", "10"));
    h.run([&] { h.program.readParameters(); });
    EXPECT_EQ(h.row(12), nPrompt.substr(0, nPrompt.size() - 1));
    EXPECT_EQ(h.row(13), "20");
    EXPECT_EQ(h.row(14), "");
    EXPECT_EQ(h.row(15), pPrompt + "0.5");
    EXPECT_EQ(h.program.n, 20);
  }
  {
    // Refused below the prompt: back behind the prompt, only its row wiped.
    Harness h(dialogKeys("\r251\r20", "0.5", "10"));
    h.run([&] { h.program.readParameters(); });
    EXPECT_EQ(h.row(12), nPrompt + "20");
    EXPECT_EQ(h.row(13), "251");
    EXPECT_EQ(h.row(14), pPrompt + "0.5");
    EXPECT_EQ(h.program.n, 20);
  }
}

TEST(Dialog, MalformedNumberStopsWithError106) {
  Harness h(dialogKeys("10", "0,5", "10"));
  EXPECT_EQ(h.run([&] { h.program.readParameters(); }), 106);
  EXPECT_EQ(h.row(15).substr(0, 18), "Runtime error 106 ");
}

TEST(Dialog, LabelsKeepTheirFirstTenCharacters) {
  Harness h(dialogKeys("10", "0.5", "10", "B", "ÄÖÜäöüßabcXYZ", "", "Alpha=0.05!"));
  h.run([&] { h.program.readParameters(); });
  EXPECT_EQ(h.program.h0Label.str(), U"ÄÖÜäöüßabc");
  EXPECT_EQ(h.program.h1Label.str(), U"");
  EXPECT_EQ(h.program.significanceLabel.str(), U"Alpha=0.05");
  // The echo shows the whole line as typed.
  EXPECT_EQ(h.row(5), "       Ho: ÄÖÜäöüßabcXYZ");
  EXPECT_EQ(h.row(6), "       H1:");
  EXPECT_EQ(h.row(7), "       Signifikanzniveau: Alpha=0.05!");
}

TEST(Dialog, SecondRunAsksEverythingAgainOnAClearedScreen) {
  Harness h(dialogKeys("10", "0.5", "3", "B", "erstes") + "J" + dialogKeys("12", "0.25", "4", "B", "zweites", "", "") +
            "n");
  EXPECT_EQ(h.run(), 0);
  EXPECT_EQ(h.program.h0Label.str(), U"zweites");
  EXPECT_EQ(h.program.h1Label.str(), U"");
  EXPECT_EQ(h.program.n, 12);
  EXPECT_EQ(h.row(2), "                   Ho: zweites    H1:     Signifikanzniveau:");
  EXPECT_EQ(h.row(4), "    4 Stichproben-Simulationen für n =    12 und \"wahres\" p = 0.2500");
  EXPECT_EQ(h.keys.remaining(), 0u);
}

}  // namespace
}  // namespace stichsim::testing
