// Draws the screen model on a VT100/xterm-style terminal by difference, in
// the terminal's top-left 80 x 25 cells. It remembers what the terminal
// shows and produces the bytes of one flush: only changed cells, explicit
// cursor moves, colours as SGR sequences. It never lets the terminal wrap
// (autowrap is off, and nothing is written after column 80 without a cursor
// move) and scrolls only inside a scroll region of rows 1 to 25. On a
// terminal that erases in the current background colour, blanks are erased
// rather than written (see setTerminal). The terminal's tab stops are never
// used or changed. Pure: the caller writes the bytes.
#pragma once

#include <array>
#include <string>

#include "common/screen.h"
#include "common/terminal.h"
#include "common/vt/char_width.h"

namespace common::vt {

class ScreenRenderer {
 public:
  ScreenRenderer() { invalidate(); }

  // The terminal's contents are unknown (start, resume, resize): the next
  // render clears it and draws every cell.
  void invalidate();

  // What the terminal is: its size and whether it erases (clearing,
  // erasing to the end of a line, a row scrolled in) in the current
  // background colour. Until told, nothing is erased: every cell is drawn.
  // With background colour erase, blanks at the end of a row are erased to
  // the end of the line and a cleared screen is erased at once, where the
  // terminal's line and screen are exactly the screen's.
  void setTerminal(int columns, int rows, bool backgroundColourErase);
  // Whether the terminal keeps rows that scroll off its top (a history);
  // a terminal without one (the web page's) is not sent them.
  void setHistory(bool kept) { history_ = kept; }

  // The bytes that bring the terminal to the model; the model is marked as
  // presented. The terminal's cursor ends at the model's cursor. Every row
  // that scrolled off the model since the last render is sent first, as it
  // last stood, and scrolled off the terminal in order, where it keeps a
  // history (from the second render on: the first asks the screen to keep
  // them).
  const std::string& render(Screen& screen);

  // The bytes that hand the terminal back: attributes reset, autowrap on,
  // no scroll region, the cursor at the start of the row after the
  // program's own last row (Screen::lastOwnRow; scrolling the terminal only
  // when that was row 25). The rows below keep the program's colours.
  static std::string endSequence(const Screen& screen);

  // A terminal smaller than 80 x 25: a notice in its top-left corner, cut
  // to its size.
  static std::string sizeNotice(int columns, int rows);
  // The end of a run on a terminal too small for the screen: the screen's
  // rows up to the last used one as plain lines, which the terminal may
  // wrap and scroll, then the cursor below them.
  static std::string plainEnd(const Screen& screen);

  // SGR parameters of a PC attribute ("37;40", "93;44;5").
  static std::string sgrParameters(Attribute attr);

 private:
  // From this many blanks that need drawing on, an erase to the end of the
  // line (a cursor move, maybe colours, three bytes) is shorter.
  static constexpr int minimumBlanksToErase = 4;

  struct DrawnCell {
    char32_t ch = 0;  // 0: unknown
    Attribute attr;
    // Blanked by the terminal itself (a row scrolled in): only its
    // background is known, which is all a blank cell shows.
    bool erased = false;
  };
  // The cell already shows the model's.
  static bool shows(const DrawnCell& f, const Cell& cell) {
    const char32_t ch = drawnCharacter(cell.ch);
    return f.ch == ch &&
           (f.attr == cell.attr || (f.erased && ch == U' ' && f.attr.background() == cell.attr.background()));
  }
  using FrontRow = std::array<DrawnCell, screenColumns>;
  // How a row is brought to the model: the column from which the rest of
  // the line is erased (81: none), and with `countCells` the number of
  // cells before it drawn one by one.
  struct RowWork {
    int toDraw = 0;
    int tail = screenColumns + 1;
  };
  RowWork rowWork(const Row& row, const FrontRow& front, bool countCells) const;
  // About the bytes a row's work takes.
  static int cost(const RowWork& work);
  // Whether erasing the whole screen and drawing what is not blank takes
  // fewer bytes than drawing the difference.
  bool erasingIsShorter(const Screen& screen, Attribute fill) const;
  // The rows that scrolled off the screen since the last render, each
  // drawn as it last stood and scrolled off the terminal's top into its
  // history; the terminal then shows the screen's rows where they are.
  void sendScrolledRows(const Screen& screen, Attribute fill);
  void draw(const Screen& screen, bool all);
  void renderRow(const Row& row, int y);
  void eraseScreen(Attribute fill);
  void moveTo(int x, int y, const Row& row);
  // A way from one column to another in the cursor's row: its bytes, and
  // the first of the cells it writes again on the way (0: none).
  struct RowMove {
    std::string bytes;
    int rewriteFrom = 0;
  };
  // The shortest way from column `from` to column x of row y.
  RowMove moveInRow(int from, int x, int y, const Row& row) const;
  void setAttribute(Attribute attr);
  void scrollUp(int count, Attribute fill);

  std::array<FrontRow, screenRows> front_;
  bool cleared_ = false;  // false: the terminal must be cleared first
  bool eraseLines_ = false;
  bool eraseScreen_ = false;
  bool history_ = true;
  bool attrKnown_ = false;
  Attribute attr_;
  int cursorX_ = 0;  // 0: unknown (also after column 80, whose wrap state differs between terminals)
  int cursorY_ = 0;
  std::string out_;
};

}  // namespace common::vt
