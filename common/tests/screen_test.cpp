/*
 * Checks Screen, a grid of 80 columns and 25 rows addressed from 1, through its cursor, its cells
 * and its current attribute. The earlier tests run short fixed scripts and compare single cells
 * with known values. The last three drive random edits from fixed seeds and compare the screen
 * with a scan of its own cells, or with a second screen fed the same text by another route. Each
 * test builds its own Screen, so no state passes from one to the next.
 */
#include "common/screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "common/testing/test_console.h"

namespace common {
namespace {

// Goes through the single-character write, not the overload that takes a whole text.
void writeAll(Screen& s, std::u32string_view text) {
  for (char32_t c : text) s.write(c);
}

TEST(Screen, WritesAtCursorAndWrapsAfterColumn80) {
  Screen s;
  s.gotoXY(79, 3);
  // The wrap follows the b in column 80, so c lands in column 1 of row 4 and leaves the cursor in
  // column 2.
  writeAll(s, U"abc");
  EXPECT_EQ(s.cell(79, 3).ch, U'a');
  EXPECT_EQ(s.cell(80, 3).ch, U'b');
  EXPECT_EQ(s.cell(1, 4).ch, U'c');
  EXPECT_EQ(s.whereX(), 2);
  EXPECT_EQ(s.whereY(), 4);
}

TEST(Screen, CharacterInColumn80MovesCursorToNextRowAtOnce) {
  Screen s;
  s.gotoXY(80, 10);
  s.write(U'x');
  EXPECT_EQ(s.whereX(), 1);
  EXPECT_EQ(s.whereY(), 11);
}

TEST(Screen, CarriageReturnAndLineFeed) {
  Screen s;
  s.gotoXY(10, 5);
  s.write(U'\r');
  EXPECT_EQ(s.whereX(), 1);
  EXPECT_EQ(s.whereY(), 5);
  // Back to column 10, since the carriage return has moved the cursor to column 1 and the line
  // feed must be seen to keep its column.
  s.gotoXY(10, 5);
  s.write(U'\n');
  EXPECT_EQ(s.whereX(), 10);
  EXPECT_EQ(s.whereY(), 6);
}

TEST(Screen, GoingDownFromRow25ScrollsWithBlankRowInCurrentAttribute) {
  Screen s;
  s.gotoXY(1, 1);
  writeAll(s, U"first");
  s.gotoXY(1, 25);
  writeAll(s, U"last");
  // Set only after both texts are written, so the new attribute can reach row 25 only through the
  // scroll: background 1 and foreground 14 give 0x1E.
  s.setTextBackground(1);
  s.setTextColor(14);
  s.write(U'\n');
  EXPECT_EQ(s.cell(1, 24).ch, U'l');
  EXPECT_EQ(s.cell(1, 1).ch, U' ');
  EXPECT_EQ(s.cell(1, 25).ch, U' ');
  EXPECT_EQ(s.cell(1, 25).attr.value, 0x1E);
  EXPECT_EQ(s.whereY(), 25);
  EXPECT_EQ(s.scrolledSincePresent(), 1);
}

TEST(Screen, WrapFromLastCellScrolls) {
  Screen s;
  s.gotoXY(80, 25);
  s.write(U'z');
  EXPECT_EQ(s.cell(80, 24).ch, U'z');
  EXPECT_EQ(s.whereX(), 1);
  EXPECT_EQ(s.whereY(), 25);
}

TEST(Screen, ClearScreenAndClearToEndOfLineUseCurrentAttribute) {
  Screen s;
  writeAll(s, U"hello world");
  s.setTextBackground(4);
  s.gotoXY(6, 1);
  s.clearToEndOfLine();
  EXPECT_EQ(s.cell(5, 1).ch, U'o');
  EXPECT_EQ(s.cell(6, 1).ch, U' ');
  // Background 4 over the initial foreground 7 gives 0x47. This cell already held the blank
  // between the words, so its attribute is what shows the clearing.
  EXPECT_EQ(s.cell(6, 1).attr.value, 0x47);
  EXPECT_EQ(s.cell(5, 1).attr.value, 0x07);
  EXPECT_EQ(s.whereX(), 6);
  s.gotoXY(40, 20);
  s.clearScreen();
  EXPECT_EQ(s.cell(1, 1).ch, U' ');
  EXPECT_EQ(s.cell(80, 25).attr.value, 0x47);
  EXPECT_EQ(s.whereX(), 1);
  EXPECT_EQ(s.whereY(), 1);
}

TEST(Screen, PositionOffTheScreenIsIgnored) {
  Screen s;
  s.gotoXY(30, 24);
  // Each pair leaves the grid by a different edge, the last by two. The valid half of a pair is
  // not taken either: after (0, 5) the row is still 24.
  for (auto [x, y] : {std::pair{0, 5}, {81, 5}, {5, 0}, {5, 26}, {-3, -3}}) {
    s.gotoXY(x, y);
    EXPECT_EQ(s.whereX(), 30);
    EXPECT_EQ(s.whereY(), 24);
  }
}

TEST(Screen, ColourOperations) {
  struct Case {
    int colour;
    int foreground;
    bool blink;
  };
  for (const Case& c :
       {Case{14, 14, false}, Case{15, 15, false}, Case{16, 0, true}, Case{31, 15, true}, Case{0, 0, false}}) {
    // A new screen for each case keeps the blink of 16 or 31 out of the next one.
    Screen s;
    s.setTextColor(c.colour);
    EXPECT_EQ(s.attribute().foreground(), c.foreground) << c.colour;
    EXPECT_EQ(s.attribute().blink(), c.blink) << c.colour;
  }
  Screen s;
  // Background 14 comes back as 6, its low three bits; with foreground 1 the attribute is then
  // 0x61.
  s.setTextBackground(14);
  EXPECT_EQ(s.attribute().background(), 6);
  s.setTextColor(1);
  EXPECT_EQ(s.attribute().value, 0x61);
  s.highVideo();
  EXPECT_EQ(s.attribute().foreground(), 9);
  s.normalVideo();
  EXPECT_EQ(s.attribute().value, 0x07);
}

TEST(Screen, ListenerSeesScrolledRowsAndClears) {
  // Keeps the first character of each row that scrolls off, enough to tell the rows and their
  // order.
  struct Recorder : ScreenListener {
    std::vector<char32_t> scrolled;
    int clears = 0;
    void rowScrolledOff(const Row& row) override { scrolled.push_back(row[0].ch); }
    void screenClearing(const std::array<Row, screenRows>&) override { ++clears; }
  } recorder;
  Screen s;
  s.setListener(&recorder);
  // The letters a to y fill rows 1 to 25. The line feed after y pushes out a, the one after z
  // pushes out b, and the later clear adds no scrolled row.
  for (char32_t c = U'a'; c <= U'z'; ++c) {
    s.write(c);
    s.write(U'\r');
    s.write(U'\n');
  }
  s.clearScreen();
  EXPECT_EQ(recorder.scrolled, (std::vector<char32_t>{U'a', U'b'}));
  EXPECT_EQ(recorder.clears, 1);
}

// Which rows hold text is kept up to date by every operation that changes
// cells; after each step of a random edit it must equal a scan of the rows.
TEST(Screen, RowsWithTextFollowEveryChange) {
  auto scanned = [](const Screen& s) {
    std::string rows;
    for (int y = 1; y <= screenRows; ++y)
      rows += std::any_of(s.row(y).begin(), s.row(y).end(), [](const Cell& c) { return c.ch != U' '; }) ? '1' : '0';
    return rows;
  };
  auto tracked = [](const Screen& s) {
    std::string rows;
    for (int y = 1; y <= screenRows; ++y) rows += s.rowHasText(y) ? '1' : '0';
    return rows;
  };
  std::mt19937 random(7);
  Screen s;
  EXPECT_EQ(tracked(s), std::string(25, '0'));
  for (int step = 0; step < 20000; ++step) {
    switch (random() % 10) {
      case 0:
        s.gotoXY(int(random() % 80) + 1, int(random() % 25) + 1);
        break;
      case 1:
        // Backgrounds do not count, blanks in any colour are no text.
        s.setTextBackground(random() % 4 == 0 ? int(random() % 8) : 0);
        s.setTextColor(int(random() % 20));
        break;
      case 2:
        s.write(U'\r');
        s.write(U'\n');
        break;
      case 3:
        s.clearToEndOfLine();
        break;
      case 4:
        // Clears in about one step of 300, so text can build up in between.
        if (random() % 30 == 0) s.clearScreen();
        break;
      case 5:
        s.eraseBack();
        break;
      default:
        // Blanks outnumber letters two to one, so the last letter of a row is sometimes
        // overwritten and its flag must fall back to 0.
        s.write(random() % 3 == 0 ? U'x' : U' ');
    }
    ASSERT_EQ(tracked(s), scanned(s)) << "step " << step;
  }
}

// Rows are looked at only when asked: asked now and then, after several
// texts, scrolls and erasures at a time, the answer still equals a scan.
TEST(Screen, RowsWithTextAskedSeldomFollowTextsAndScrolls) {
  const char32_t letters[] = {U'x', U' ', U' ', U' ', U'\u00E4', U'\r', U'\n', U'\t'};
  std::mt19937 random(5);
  Screen s;
  for (int step = 0; step < 5000; ++step) {
    switch (random() % 8) {
      case 0:
        s.gotoXY(int(random() % 80) + 1, int(random() % 25) + 1);
        break;
      case 1:
        s.clearToEndOfLine();
        break;
      case 2:
        s.eraseBack();
        break;
      case 3:
        if (random() % 20 == 0) s.clearScreen();
        break;
      default: {
        // Lengths run from 0 to 119, so a text may be empty or longer than a row.
        Text text(random() % 120, U' ');
        for (char32_t& ch : text) ch = letters[random() % std::size(letters)];
        s.write(text);
      }
    }
    // Skips the check in about five steps of six, so that several changes pile up before the rows
    // are asked.
    if (random() % 6 != 0) continue;
    for (int y = 1; y <= screenRows; ++y) {
      const bool scanned = std::any_of(s.row(y).begin(), s.row(y).end(), [](const Cell& c) { return c.ch != U' '; });
      ASSERT_EQ(s.rowHasText(y), scanned) << "step " << step << " row " << y;
    }
  }
}

TEST(Screen, TextWritesAsItsCharactersOneByOne) {
  // Random texts of letters, blanks, umlauts, CR, LF and other control
  // characters, from random cursor positions and colours, up to scrolling:
  // the screen that takes each text in one piece is the one that takes it
  // a character at a time, after every text, changes and scrolls included.
  const char32_t letters[] = {U'x', U' ', U' ', U'\u00E4', U'\r', U'\n', U'\t', 0x7F, U'7'};
  std::mt19937 random(11);
  Screen whole, oneByOne;
  for (int step = 0; step < 3000; ++step) {
    if (random() % 4 == 0) {
      // Drawn once into locals, because both screens must get the same values.
      const int x = int(random() % 80) + 1, y = int(random() % 25) + 1;
      whole.gotoXY(x, y);
      oneByOne.gotoXY(x, y);
      const int colour = int(random() % 20), background = int(random() % 8);
      whole.setTextColor(colour);
      oneByOne.setTextColor(colour);
      whole.setTextBackground(background);
      oneByOne.setTextBackground(background);
    }
    Text text(random() % 200, U' ');
    for (char32_t& ch : text) ch = letters[random() % std::size(letters)];
    whole.write(text);
    for (const char32_t ch : text) oneByOne.write(ch);
    ASSERT_EQ(whole.whereX(), oneByOne.whereX()) << step;
    ASSERT_EQ(whole.whereY(), oneByOne.whereY()) << step;
    ASSERT_EQ(whole.scrolledSincePresent(), oneByOne.scrolledSincePresent()) << step;
    for (int y = 1; y <= screenRows; ++y) {
      ASSERT_TRUE(whole.row(y) == oneByOne.row(y)) << "step " << step << " row " << y;
      ASSERT_EQ(whole.rowHasText(y), oneByOne.rowHasText(y)) << "step " << step << " row " << y;
      ASSERT_EQ(whole.rowDirty(y), oneByOne.rowDirty(y)) << "step " << step << " row " << y;
    }
    // Both screens are marked at the same step, so dirty rows and scroll counts are compared over
    // several texts as well as over one.
    if (random() % 3 == 0) {
      whole.markPresented();
      oneByOne.markPresented();
    }
  }
}

}  // namespace
}  // namespace common
