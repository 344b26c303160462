// The 80 x 25 text screen as a plain value: cells, cursor and attributes.
// It does no I/O; a terminal backend draws it.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <vector>

#include "common/text.h"

namespace common {

constexpr int screenColumns = 80;
constexpr int screenRows = 25;

// A PC text attribute: foreground 0-15 in bits 0-3, background 0-7 in bits
// 4-6, blink in bit 7.
struct Attribute {
  std::uint8_t value = 0x07;
  int foreground() const { return value & 0x0F; }
  int background() const { return (value >> 4) & 0x07; }
  bool blink() const { return (value & 0x80) != 0; }
  friend bool operator==(Attribute, Attribute) = default;
};

// Light grey on black: what a terminal shows before the program writes.
constexpr Attribute normalStartAttribute{0x07};

struct Cell {
  char32_t ch = U' ';
  Attribute attr = normalStartAttribute;
  friend bool operator==(const Cell&, const Cell&) = default;
};

using Row = std::array<Cell, screenColumns>;

// Told of rows that leave the screen, for a plain-text record of it.
class ScreenListener {
 public:
  virtual ~ScreenListener() = default;
  virtual void rowScrolledOff(const Row& row) = 0;
  // Called before the whole screen is blanked.
  virtual void screenClearing(const std::array<Row, screenRows>& rows) = 0;
};

class Screen {
 public:
  Screen();

  // Output at the cursor in the current attribute: CR to column 1, LF one
  // row down; after column 80 the cursor goes to column 1 of the next row;
  // going down from row 25 scrolls up with a new row blank in the current
  // attribute. Other control characters are shown as '?'.
  void write(char32_t ch);
  // The same for each character of `text`, a row's run at a time.
  void write(TextView text);
  void carriageReturn() { cursorX_ = 1; }
  void lineFeed();

  void clearScreen();
  void clearToEndOfLine();
  void gotoXY(int x, int y);  // off the screen: ignored
  int whereX() const { return cursorX_; }
  int whereY() const { return cursorY_; }
  // Move the cursor back one cell, to column 80 of the row above from
  // column 1 (line editing).
  void stepBack();
  // Line editing: step back and blank that cell, the cursor staying there.
  void eraseBack();

  void setTextColor(int colour);       // foreground := colour mod 16; blink := colour > 15
  void setTextBackground(int colour);  // background := colour mod 8
  void highVideo();                    // bright bit of the foreground on
  void normalVideo() { attr_ = normalAttr_; }
  Attribute attribute() const { return attr_; }
  void setAttribute(Attribute a) { attr_ = a; }
  void setNormalAttribute(Attribute a) { normalAttr_ = a; }

  const Cell& cell(int x, int y) const { return rows_[y - 1][x - 1]; }
  const Row& row(int y) const { return rows_[y - 1]; }
  const std::array<Row, screenRows>& rows() const { return rows_; }
  // Row y holds characters other than blanks, whatever their colours. A row
  // is looked at again only when asked after its cells changed, so that
  // writing costs nothing for it and asking stays cheap.
  bool rowHasText(int y) const;
  // Where the program's own output ends for whatever follows it (the shell,
  // the end of the record): the cursor's row when it holds text, else the
  // row above it (0 for none).
  int lastOwnRow() const { return rowHasText(cursorY_) ? cursorY_ : cursorY_ - 1; }
  // The last row the program leaves on the screen at its end: its own last
  // row, or a row further down that holds text.
  int lastRowAtEnd() const;
  static bool hasText(const Cell& c) { return c.ch != U' '; }

  // Change tracking for a drawing backend: rows changed and rows scrolled
  // since the last call to markPresented.
  bool rowDirty(int y) const { return dirty_[y - 1]; }
  bool allRowsDirty() const { return dirty_.all(); }
  int scrolledSincePresent() const { return scrolled_; }
  // The rows that scrolled off the top since the last markPresented, oldest
  // first, as they last stood: kept once a backend that sends them has
  // asked for them (keepScrolledRows), so that a terminal gets every row
  // into its history, however many scrolled between two presents.
  const std::vector<Row>& scrolledOffRows() const { return scrolledOff_; }
  void keepScrolledRows() { keepScrolled_ = true; }
  bool keepsScrolledRows() const { return keepScrolled_; }
  void markPresented() {
    dirty_.reset();
    scrolled_ = 0;
    scrolledOff_.clear();
  }

  void setListener(ScreenListener* listener) { listener_ = listener; }

 private:
  void scrollUp();
  void put(int x, int y, Cell c);

  std::array<Row, screenRows> rows_;
  // Per row, whether it holds text, where the row is not marked in
  // unscanned_ (changed since it was looked at).
  mutable std::bitset<screenRows> withText_;
  mutable std::bitset<screenRows> unscanned_;
  int cursorX_ = 1;
  int cursorY_ = 1;
  Attribute attr_ = normalStartAttribute;
  Attribute normalAttr_ = normalStartAttribute;
  std::bitset<screenRows> dirty_;
  int scrolled_ = 0;
  bool keepScrolled_ = false;
  std::vector<Row> scrolledOff_;
  ScreenListener* listener_ = nullptr;
};

}  // namespace common
