#include "common/vt/screen_renderer.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "common/testing/vt_screen.h"
#include "common/text.h"

namespace common::vt {
namespace {

using testing::VtScreen;

void writeAll(Screen& s, std::u32string_view text) {
  for (char32_t c : text) s.write(c);
}

// A screen model, the renderer, and a strict terminal fed with its bytes;
// the renderer knows the terminal's size and whether it erases in the
// background colour.
struct Drawing {
  explicit Drawing(int columns = 80, int rows = 25, bool backgroundColourErase = true)
      : terminal(columns, rows, backgroundColourErase) {
    renderer.setTerminal(columns, rows, backgroundColourErase);
    present();
  }
  std::string present() {
    std::string bytes = renderer.render(screen);
    terminal.feed(bytes);
    sent += bytes;
    return bytes;
  }
  // The terminal shows the model, and was sent nothing it would wrap or
  // that is not the backend's own.
  void expectShown(const char* where) {
    present();
    EXPECT_EQ(terminal.differencesFrom(screen), "") << where;
    EXPECT_TRUE(terminal.problems.empty()) << where << ": " << terminal.problems.front();
    EXPECT_FALSE(terminal.autowrap()) << where;
    EXPECT_EQ(coloursOutside(), "") << where;
  }
  // The blank cells of a larger terminal outside the screen that do not
  // show the terminal's default colours.
  std::string coloursOutside() const {
    for (int y = 1; y <= terminal.rows(); ++y)
      for (int x = y <= 25 ? 81 : 1; x <= terminal.columns(); ++x)
        if (terminal.cell(x, y).ch == U' ' && (terminal.cell(x, y).bg != -1 || terminal.cell(x, y).fg != -1))
          return "(" + std::to_string(x) + "," + std::to_string(y) + ")";
    return "";
  }
  Screen screen;
  ScreenRenderer renderer;
  VtScreen terminal;
  std::string sent;
};

TEST(ScreenRenderer, FirstDrawClearsAndShowsTheBlankScreen) {
  Drawing d;
  EXPECT_EQ(d.terminal.differencesFrom(d.screen), "");
  EXPECT_EQ(d.terminal.cell(80, 25).bg, 0) << "black, not the terminal's default background";
  EXPECT_EQ(d.present(), "") << "nothing changed, nothing sent";
}

TEST(ScreenRenderer, PaletteMapsToTheSixteenAnsiColours) {
  struct Case {
    std::uint8_t attr;
    const char* sgr;
  };
  const Case cases[] = {
      {0x07, "37;40"}, {0x00, "30;40"}, {0x01, "34;40"},   {0x02, "32;40"},   {0x03, "36;40"}, {0x04, "31;40"},
      {0x05, "35;40"}, {0x06, "33;40"}, {0x08, "90;40"},   {0x09, "94;40"},   {0x0A, "92;40"}, {0x0B, "96;40"},
      {0x0C, "91;40"}, {0x0D, "95;40"}, {0x0E, "93;40"},   {0x0F, "97;40"},   {0x1E, "93;44"}, {0x61, "34;43"},
      {0x70, "30;47"}, {0x3C, "91;46"}, {0xCE, "93;41;5"}, {0x87, "37;40;5"},
  };
  for (const Case& c : cases) EXPECT_EQ(ScreenRenderer::sgrParameters(Attribute{c.attr}), c.sgr) << int(c.attr);
}

TEST(ScreenRenderer, EveryAttributeReachesTheTerminal) {
  Drawing d;
  for (int a = 0; a < 256; ++a) {
    d.screen.gotoXY(a % 80 + 1, a / 80 + 2);
    d.screen.setAttribute(Attribute{static_cast<std::uint8_t>(a)});
    d.screen.write(U'A' + static_cast<char32_t>(a % 26));
  }
  d.expectShown("all attributes");
}

// Terminals of the screen's size and larger, with and without background
// colour erase.
struct TerminalKind {
  int columns, rows;
  bool backgroundColourErase;
};
constexpr TerminalKind terminalKinds[] = {{80, 25, true},   {80, 25, false},  {100, 31, true},
                                          {80, 31, true},   {100, 25, false}, {81, 25, true},
                                          {100, 31, false}, {81, 25, false},  {80, 31, false}};

TEST(ScreenRenderer, RandomEditsKeepTerminalAndModelEqual) {
  std::mt19937 random(20240611);
  const std::u32string letters = U"abcXYZ 0123456789äöüß€-";
  for (int run = 0; run < 45; ++run) {
    const TerminalKind kind = terminalKinds[run % std::size(terminalKinds)];
    Drawing d(kind.columns, kind.rows, kind.backgroundColourErase);
    for (int step = 0; step < 200; ++step) {
      // Now and then a terminal whose contents are unknown (a resize).
      if (random() % 40 == 0) d.renderer.invalidate();
      switch (random() % 9) {
        case 0:
          d.screen.gotoXY(int(random() % 80) + 1, int(random() % 25) + 1);
          break;
        case 1:
          d.screen.setTextColor(int(random() % 32));
          break;
        case 2:
          d.screen.setTextBackground(int(random() % 8));
          break;
        case 3:
          d.screen.write(U'\r');
          d.screen.write(U'\n');
          break;
        case 4:
          d.screen.clearToEndOfLine();
          break;
        case 5:
          if (random() % 20 == 0) d.screen.clearScreen();
          break;
        case 6:
          d.screen.eraseBack();
          break;
        default: {
          const int count = int(random() % 100);
          for (int i = 0; i < count; ++i) d.screen.write(letters[random() % letters.size()]);
        }
      }
      if (random() % 3 == 0) d.expectShown(("run " + std::to_string(run) + " step " + std::to_string(step)).c_str());
      if (::testing::Test::HasFailure()) return;
    }
    d.expectShown("end of run");
  }
}

TEST(ScreenRenderer, ColumnEightyOfRowTwentyFiveNeverWrapsOrScrolls) {
  Drawing d;
  d.screen.gotoXY(1, 1);
  writeAll(d.screen, U"top");
  d.screen.gotoXY(79, 25);
  d.screen.write(U'y');  // column 79
  d.expectShown("column 79");
  // Writing column 80 of row 25 moves the model's cursor on and scrolls it:
  // the terminal follows the model, not its own wrap.
  d.screen.write(U'z');
  d.expectShown("column 80 of the last row");
  EXPECT_EQ(d.terminal.cell(80, 24).ch, U'z');
  d.screen.gotoXY(80, 10);
  d.screen.write(U'q');
  d.screen.write(U'r');
  d.expectShown("wrap in the middle");
}

TEST(ScreenRenderer, ScrollMovesOnlyRowsOneToTwentyFive) {
  Drawing d(80, 30);
  d.terminal.feed("\x1b[28;1Hkeep\x1b[H");  // something of the shell below the screen
  for (int i = 1; i <= 40; ++i) {
    writeAll(d.screen, U"Zeile " + std::u32string(1, U'A' + char32_t(i % 26)));
    d.screen.write(U'\r');
    d.screen.write(U'\n');
    d.expectShown("scrolling");
  }
  EXPECT_EQ(d.terminal.cell(1, 28).ch, U'k');
  EXPECT_EQ(d.terminal.cell(1, 26).ch, U' ');
}

TEST(ScreenRenderer, ManyRowsScrolledAtOnce) {
  Drawing d;
  d.screen.gotoXY(1, 25);
  for (int i = 0; i < 80 * 30; ++i) d.screen.write(U'a' + char32_t(i % 26));
  d.expectShown("30 rows at once");
  for (int i = 0; i < 80 * 3 + 5; ++i) d.screen.write(U'0' + char32_t(i % 10));
  d.expectShown("3 rows at once");
}

// Every row that leaves the top of the model reaches the terminal's
// history as it last stood, in order, however many scrolled between two
// presents: lines written and scrolled off unseen, a row changed after it
// was shown and before it left, lines of two colours, a present after every
// few lines and after hundreds, and a resize (the terminal's contents
// unknown) in between.
TEST(ScreenRenderer, EveryRowThatScrollsOffReachesTheTerminalsHistory) {
  struct Case {
    const char* name;
    std::vector<int> linesBetweenPresents;
  };
  const Case cases[] = {
      {"one at a time", {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 30}},
      {"a screenful and one either side", {24, 25, 26, 24, 25, 26}},
      {"hundreds at once", {3, 600, 7, 250}},
      {"uneven", {5, 40, 1, 77, 2, 49, 13}},
  };
  for (const bool backgroundColourErase : {true, false}) {
    for (const Case& c : cases) {
      const std::string where = std::string(c.name) + (backgroundColourErase ? ", bce" : ", no bce");
      Drawing d(80, 25, backgroundColourErase);
      d.screen.keepScrolledRows();
      std::vector<std::u32string> lines;  // every line written, in order
      int written = 0;
      for (std::size_t step = 0; step < c.linesBetweenPresents.size(); ++step) {
        for (int i = 0; i < c.linesBetweenPresents[step]; ++i) {
          ++written;
          d.screen.setTextColor(written % 3 == 0 ? 14 : 7);
          std::u32string line = U"P(X <= " + fromUtf8(std::to_string(written)) + U") = " +
                                fromUtf8(std::to_string(written * 37 % 100)) + U"%";
          // Every seventh line as long as a row: the cursor wraps with it.
          if (written % 7 == 0) line.resize(80, U'=');
          writeAll(d.screen, line);
          if (line.size() < 80) writeAll(d.screen, U"\r\n");
          lines.push_back(line);
        }
        // The row at the top was shown and is changed before it leaves.
        if (step == 1 && d.screen.whereY() == screenRows) {
          d.screen.gotoXY(1, 1);
          writeAll(d.screen, U"geändert");
          lines[lines.size() - 24].replace(0, 8, U"geändert");
          d.screen.gotoXY(1, 25);
        }
        if (step == 2) {
          // A resize: drawn anew, the history kept.
          d.renderer.invalidate();
        }
        d.expectShown(where.c_str());
        if (::testing::Test::HasFailure()) return;
      }
      // Lines 1 to written - 24 have left the screen (the cursor sits on the
      // blank row 25 below the last line).
      const std::vector<std::u32string> expected(lines.begin(), lines.end() - 24);
      std::vector<std::u32string> history = d.terminal.history();
      // Those scrolled by the first present's clearing (none) and the blank
      // rows of a redraw are no lines of the program's.
      ASSERT_EQ(history.size(), expected.size()) << where;
      for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(toUtf8(history[i]), toUtf8(expected[i])) << where << ", line " << i + 1;
    }
  }
}

// A terminal without a history (the web page's) is not sent the rows that
// scroll off between two renders; it still shows the model.
TEST(ScreenRenderer, NoRowsForATerminalWithoutHistory) {
  Drawing d;
  d.renderer.setHistory(false);
  // A new screen, the first render for it.
  d.screen = Screen();
  d.renderer.invalidate();
  d.present();
  for (int i = 0; i < 100; ++i) writeAll(d.screen, U"Zeile " + fromUtf8(std::to_string(i)) + U"\r\n");
  EXPECT_FALSE(d.screen.keepsScrolledRows());
  const std::size_t bytes = d.present().size();
  EXPECT_EQ(d.terminal.differencesFrom(d.screen), "");
  EXPECT_LT(bytes, 24u * 12u + 200u) << "the last screenful only";
}

TEST(ScreenRenderer, RedrawAfterInvalidateShowsEverything) {
  Drawing d;
  d.screen.setTextBackground(1);
  d.screen.clearScreen();
  writeAll(d.screen, U"Hallo");
  d.expectShown("first");
  d.terminal = VtScreen();  // the terminal lost its contents (resume, resize)
  d.renderer.invalidate();
  d.expectShown("after invalidate");
}

TEST(ScreenRenderer, CharactersNotOneCellWideAreReplaced) {
  Drawing d;
  writeAll(d.screen, U"a\u4E2Db\u0301c\U0001F600d\u200Be\uFEFFf");
  d.present();
  EXPECT_TRUE(d.terminal.problems.empty());
  std::u32string shown;
  for (int x = 1; x <= 13; ++x) shown.push_back(d.terminal.cell(x, 1).ch);
  EXPECT_EQ(shown, U"a?b?c?d?e?f  ");
  EXPECT_EQ(d.terminal.cursorX(), d.screen.whereX());
}

TEST(ScreenRenderer, NoControlCharacterFromTheModelReachesTheTerminal) {
  Drawing d;
  // Whatever a program writes, the terminal sees only the backend's own
  // sequences: C0 and C1 controls as '?', nothing interpreted.
  writeAll(d.screen,
           U"a\x1b[31mb\x07\x9b"
           U"2Jc\x85\x90\x9d"
           U"d\x7f");
  d.present();
  EXPECT_TRUE(d.terminal.problems.empty()) << d.terminal.problems.front();
  std::u32string shown;
  for (int x = 1; x <= 17; ++x) shown.push_back(d.terminal.cell(x, 1).ch);
  EXPECT_EQ(shown, U"a?[31mb??2Jc???d?");
}

TEST(ScreenRenderer, SmallChangesCostFewBytes) {
  Drawing d;
  d.screen.gotoXY(10, 12);
  writeAll(d.screen, U"Stichprobe   17");
  d.present();
  d.screen.gotoXY(23, 12);
  writeAll(d.screen, U"18");
  const std::string bytes = d.present();
  EXPECT_EQ(bytes, "\x1b[D8") << "only the changed digit, behind one cursor move";
}

// A screen of text cleared in new colours with a title on it: one erase of
// the screen where the terminal's screen is the model's and erases in the
// background colour, an erase per line where only its lines are, and
// blanks written everywhere else.
TEST(ScreenRenderer, ClearingErasesWhereTheTerminalCan) {
  struct Case {
    TerminalKind kind;
    std::size_t fewest, most;
    const char* erase;  // the erase it uses, or nullptr for none
  };
  const Case cases[] = {
      {{80, 25, true}, 0, 30, "\x1b[2J"},     {{80, 31, true}, 0, 25 * 10, "\x1b[K"},
      {{80, 25, false}, 2000, 2200, nullptr}, {{100, 31, true}, 2000, 2200, nullptr},
      {{81, 25, true}, 2000, 2200, nullptr},
  };
  for (const Case& c : cases) {
    const std::string where = std::to_string(c.kind.columns) + "x" + std::to_string(c.kind.rows) +
                              (c.kind.backgroundColourErase ? " bce" : "");
    Drawing d(c.kind.columns, c.kind.rows, c.kind.backgroundColourErase);
    for (int i = 0; i < 24; ++i) writeAll(d.screen, U"Zeile mit etwas Text, die beim Löschen verschwindet\r\n");
    d.expectShown(where.c_str());
    d.screen.setTextColor(14);
    d.screen.setTextBackground(1);
    d.screen.clearScreen();
    writeAll(d.screen, U"Titel");
    const std::string bytes = d.present();
    EXPECT_EQ(d.terminal.differencesFrom(d.screen), "") << where;
    EXPECT_EQ(d.coloursOutside(), "") << where;
    EXPECT_GE(bytes.size(), c.fewest) << where;
    EXPECT_LE(bytes.size(), c.most) << where;
    for (const char* erase : {"\x1b[2J", "\x1b[K"})
      EXPECT_EQ(bytes.find(erase) != std::string::npos, c.erase && std::string_view(erase) == c.erase)
          << where << ": " << erase;
  }
}

// Blanks that end a row go with an erase to the end of the line; text left
// unchanged in front of them is not sent again.
TEST(ScreenRenderer, BlanksAtTheEndOfARowAreErased) {
  Drawing d;
  d.screen.gotoXY(1, 5);
  writeAll(d.screen, U"Anzahl Erfolge (=1) : 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25");
  d.expectShown("a long row");
  d.screen.gotoXY(23, 5);
  d.screen.clearToEndOfLine();
  const std::string bytes = d.present();
  EXPECT_NE(bytes.find("\x1b[K"), std::string::npos) << bytes;
  EXPECT_LE(bytes.size(), 10u) << "a move, the erase, and the cursor back behind the label";
  d.expectShown("the row cut after its label");
}

// Every cell drawn again after the terminal lost its contents, on a screen
// full of text in one colour: at most 2,200 bytes.
TEST(ScreenRenderer, FullRedrawAtMost2200Bytes) {
  for (const bool backgroundColourErase : {true, false}) {
    Drawing d(80, 25, backgroundColourErase);
    d.screen.setTextColor(14);
    d.screen.setTextBackground(1);
    d.screen.clearScreen();
    for (int i = 0; i < 80 * 25 - 1; ++i) d.screen.write(U'a' + static_cast<char32_t>(i % 26));
    d.expectShown("full");
    d.terminal = VtScreen(80, 25, backgroundColourErase);
    d.renderer.invalidate();
    const std::string bytes = d.present();
    EXPECT_LE(bytes.size(), 2200u) << backgroundColourErase;
    EXPECT_EQ(d.terminal.differencesFrom(d.screen), "") << backgroundColourErase;
  }
}

// The end keeps the screen: the shell goes on at the start of the row
// after the program's cursor row, or on that row when it holds no text,
// scrolling only from row 25; the rows below keep the program's colours.
TEST(ScreenRenderer, EndSequencePlacesTheShellAfterTheCursorRow) {
  struct Case {
    const char* name;
    std::function<void(Screen&)> program;
    int shellRow;
    const char* row1;  // what row 1 shows afterwards
  };
  const Case cases[] = {
      {"nothing written", [](Screen&) {}, 1, ""},
      {"cursor behind text",
       [](Screen& s) {
         writeAll(s, U"Titel\r\n\r\n");
         s.gotoXY(5, 7);
         writeAll(s, U"Ende");
       },
       8, "Titel"},
      {"empty rows left below the text", [](Screen& s) { writeAll(s, U"Titel\r\ny\r\n\r\n\r\n"); }, 5, "Titel"},
      {"blue screen, prompt in row 24",
       [](Screen& s) {
         s.setTextBackground(1);
         s.clearScreen();
         writeAll(s, U"Titel");
         s.gotoXY(20, 24);
         writeAll(s, U"Noch einmal ? (J/N) ");
       },
       25, "Titel"},
      {"text in row 25: one row scrolls in",
       [](Screen& s) {
         writeAll(s, U"Titel");
         s.gotoXY(1, 25);
         writeAll(s, U"unten");
       },
       25, ""},
  };
  for (const Case& c : cases) {
    Drawing d;
    c.program(d.screen);
    d.present();
    d.terminal.feed(ScreenRenderer::endSequence(d.screen));
    EXPECT_EQ(d.terminal.cursorY(), c.shellRow) << c.name;
    EXPECT_EQ(d.terminal.cursorX(), 1) << c.name;
    EXPECT_TRUE(d.terminal.autowrap()) << c.name;
    std::string row1;
    for (int x = 1; x <= 80; ++x) appendUtf8(row1, d.terminal.cell(x, 1).ch);
    while (!row1.empty() && row1.back() == ' ') row1.pop_back();
    EXPECT_EQ(row1, c.row1) << c.name;
    // Nothing erased, no scroll but from row 25: the terminal still shows
    // the program's screen, colours and all.
    if (c.row1[0] != '\0') {
      d.screen.gotoXY(1, c.shellRow);  // compare the cells, not the cursor
      EXPECT_EQ(d.terminal.differencesFrom(d.screen), "") << c.name;
    }
  }
}

TEST(ScreenRenderer, SizeNoticeFitsTheSmallTerminal) {
  for (const auto& [columns, rows] : {std::pair{60, 20}, std::pair{20, 2}, std::pair{79, 25}, std::pair{80, 1}}) {
    VtScreen terminal(columns, rows);
    terminal.feed(ScreenRenderer::sizeNotice(columns, rows));
    EXPECT_TRUE(terminal.problems.empty()) << columns << "x" << rows << ": " << terminal.problems.front();
    std::u32string first;
    for (int x = 1; x <= columns; ++x) first.push_back(terminal.cell(x, 1).ch);
    EXPECT_EQ(first.substr(0, std::min(columns, 26)),
              std::u32string(U"Das Terminal ist zu klein ").substr(0, std::min(columns, 26)));
  }
  VtScreen terminal(60, 20);
  terminal.feed(ScreenRenderer::sizeNotice(60, 20));
  std::u32string third;
  for (int x = 1; x <= 29; ++x) third.push_back(terminal.cell(x, 3).ch);
  EXPECT_EQ(third, U"Bitte das Fenster vergrößern.");
}

}  // namespace
}  // namespace common::vt
