#include "screen.h"

#include <algorithm>

#include "text.h"

namespace common {

Screen::Screen() { dirty_.set(); }

void Screen::write(char32_t ch) {
  if (ch == U'\r') return carriageReturn();
  if (ch == U'\n') return lineFeed();
  if (isControl(ch)) ch = U'?';
  put(cursorX_, cursorY_, Cell{ch, attr_});
  if (++cursorX_ > screenColumns) {
    cursorX_ = 1;
    lineFeed();
  }
}

void Screen::write(TextView text) {
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == U'\r' || text[i] == U'\n') {
      write(text[i++]);
      continue;
    }
    // The characters up to the next CR or LF or the row's end, as put
    // would store them one by one.
    Row& row = rows_[cursorY_ - 1];
    int shown = textCells_[cursorY_ - 1];
    for (; i < text.size() && cursorX_ <= screenColumns; ++i, ++cursorX_) {
      char32_t ch = text[i];
      if (ch == U'\r' || ch == U'\n') break;
      if (isControl(ch)) ch = U'?';
      Cell& cell = row[cursorX_ - 1];
      shown += (ch != U' ') - hasText(cell);
      cell = Cell{ch, attr_};
    }
    textCells_[cursorY_ - 1] = static_cast<std::uint8_t>(shown);
    dirty_.set(cursorY_ - 1);
    if (cursorX_ > screenColumns) {
      cursorX_ = 1;
      lineFeed();
    }
  }
}

void Screen::put(int x, int y, Cell c) {
  Cell& cell = rows_[y - 1][x - 1];
  textCells_[y - 1] = static_cast<std::uint8_t>(textCells_[y - 1] - hasText(cell) + hasText(c));
  cell = c;
  dirty_.set(y - 1);
}

void Screen::countRow(int y) {
  const Row& r = rows_[y - 1];
  textCells_[y - 1] = static_cast<std::uint8_t>(std::count_if(r.begin(), r.end(), hasText));
}

int Screen::lastRowAtEnd() const {
  const int own = lastOwnRow();
  for (int y = screenRows; y > own; --y)
    if (rowHasText(y)) return y;
  return own;
}

void Screen::lineFeed() {
  if (cursorY_ < screenRows)
    ++cursorY_;
  else
    scrollUp();
}

void Screen::scrollUp() {
  if (listener_) listener_->rowScrolledOff(rows_[0]);
  std::move(rows_.begin() + 1, rows_.end(), rows_.begin());
  std::move(textCells_.begin() + 1, textCells_.end(), textCells_.begin());
  rows_[screenRows - 1].fill(Cell{U' ', attr_});
  countRow(screenRows);
  // Rows that moved keep their contents relative to the terminal only if
  // the backend scrolls too; it learns of the scroll from the counter.
  dirty_ >>= 1;
  dirty_.set(screenRows - 1);
  ++scrolled_;
}

void Screen::clearScreen() {
  if (listener_) listener_->screenClearing(rows_);
  // One row filled, the others copied from it: the copies go in wide stores.
  rows_[0].fill(Cell{U' ', attr_});
  std::fill(rows_.begin() + 1, rows_.end(), rows_[0]);
  textCells_.fill(0);
  dirty_.set();
  cursorX_ = 1;
  cursorY_ = 1;
}

void Screen::clearToEndOfLine() {
  auto& r = rows_[cursorY_ - 1];
  std::fill(r.begin() + (cursorX_ - 1), r.end(), Cell{U' ', attr_});
  countRow(cursorY_);
  dirty_.set(cursorY_ - 1);
}

void Screen::gotoXY(int x, int y) {
  if (x < 1 || x > screenColumns || y < 1 || y > screenRows) return;
  cursorX_ = x;
  cursorY_ = y;
}

void Screen::stepBack() {
  if (cursorX_ > 1) {
    --cursorX_;
  } else if (cursorY_ > 1) {
    cursorX_ = screenColumns;
    --cursorY_;
  }
}

void Screen::eraseBack() {
  stepBack();
  put(cursorX_, cursorY_, Cell{U' ', attr_});
}

void Screen::setTextColor(int colour) {
  const auto c = static_cast<unsigned>(colour) & 0xFFu;
  attr_.value = static_cast<std::uint8_t>((attr_.value & 0x70) | (c & 0x0F) | (c > 15 ? 0x80 : 0));
}

void Screen::setTextBackground(int colour) {
  const auto c = static_cast<unsigned>(colour) & 0x07u;
  attr_.value = static_cast<std::uint8_t>((attr_.value & 0x8F) | (c << 4));
}

void Screen::highVideo() { attr_.value = static_cast<std::uint8_t>(attr_.value | 0x08); }

}  // namespace common
