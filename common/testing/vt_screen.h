// A small model of a VT100/xterm-style terminal, strict about what it is
// sent: it interprets the sequences the terminal backend uses (cursor
// moves, SGR colours, scroll region, erase, autowrap mode) and records as a
// problem anything else (tab stops and HT included: the terminal's stops
// are the user's), any C0/C1 control that is not one of its own, and any
// character sent where the terminal would wrap or has no cell. Rows that
// scroll off its top are kept, as a terminal keeps them in its history.
// Tests feed it the backend's bytes and compare it with the screen model.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/screen.h"
#include "common/text.h"

namespace common::testing {

class VtScreen {
 public:
  struct Cell {
    char32_t ch = U' ';
    int fg = -1;  // ANSI colour 0-15, -1 the terminal's default
    int bg = -1;  // ANSI colour 0-7, -1 the terminal's default
    bool blink = false;
    friend bool operator==(const Cell&, const Cell&) = default;
  };

  // Without background colour erase (a VT100), erased cells and rows
  // scrolled in get the default colours.
  explicit VtScreen(int columns = screenColumns, int rows = screenRows, bool backgroundColourErase = true);

  void feed(std::string_view bytes);
  // The window resized: the cells of the top-left corner stay, new ones
  // are blank, the cursor is kept inside, the scroll region is the whole
  // screen again.
  void resize(int columns, int rows);

  const Cell& cell(int x, int y) const { return cells_[(y - 1) * columns_ + (x - 1)]; }
  int cursorX() const { return x_; }
  int cursorY() const { return y_; }
  bool autowrap() const { return autowrap_; }
  int columns() const { return columns_; }
  int rows() const { return rows_; }
  // The text of row y, blanks at its end left out.
  std::u32string rowText(int y) const;
  // The rows that scrolled off the top of the screen, oldest first, as
  // rowText gives them.
  const std::vector<std::u32string>& history() const { return history_; }

  // Every difference between the top-left 80 x 25 cells and the model (and
  // of the cursor), as readable lines; empty when they match. A blank cell
  // the terminal erased itself (scrolled in) has no text colour and matches
  // a blank of the same background.
  std::string differencesFrom(const Screen& screen) const;

  // The PC attribute a cell shows, or -1 when a colour is the terminal's default.
  static int pcAttribute(const Cell& cell);

  std::vector<std::string> problems;

 private:
  void put(char32_t ch);
  void lineFeed();
  void csi(std::string_view params, char final);
  void sgr(std::string_view params);
  void scrollRegionUp();
  Cell erased() const;

  int columns_, rows_;
  bool backgroundColourErase_;
  std::vector<Cell> cells_;
  std::vector<std::u32string> history_;
  int x_ = 1, y_ = 1;
  bool pendingWrap_ = false;
  bool autowrap_ = true;
  int top_ = 1, bottom_;
  Cell pen_;
  // UTF-8 and escape parsing state.
  std::string sequence_;
  bool inEscape_ = false;
  Utf8Decoder utf8_;
};

}  // namespace common::testing
