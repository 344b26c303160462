#include "screen.h"

#include <algorithm>
#include <cstddef>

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
  const char32_t* next = text.data();
  const char32_t* const end = next + text.size();
  // In a local, as the stores into the cells could otherwise change it for
  // all the compiler knows.
  const Attribute attr = attr_;
  while (next != end) {
    if (*next == U'\r' || *next == U'\n') {
      write(*next++);
      continue;
    }
    // The characters up to the next CR or LF or the row's end, as put
    // would store them one by one.
    const int y = cursorY_ - 1;
    const std::ptrdiff_t room = screenColumns + 1 - cursorX_;
    const char32_t* const stop = end - next > room ? next + room : end;
    const char32_t* const from = next;
    Cell* cell = rows_[y].data() + (cursorX_ - 1);
    for (; next != stop; ++next, ++cell) {
      char32_t ch = *next;
      // Printable ASCII, nearly all output, takes the one comparison.
      if (ch - U' ' >= 0x5Fu) {
        if (ch == U'\r' || ch == U'\n') break;
        if (isControl(ch)) ch = U'?';
      }
      *cell = Cell{ch, attr};
    }
    unscanned_.set(static_cast<std::size_t>(y));
    dirty_.set(static_cast<std::size_t>(y));
    cursorX_ += static_cast<int>(next - from);
    if (cursorX_ > screenColumns) {
      cursorX_ = 1;
      lineFeed();
    }
  }
}

void Screen::put(int x, int y, Cell c) {
  rows_[y - 1][x - 1] = c;
  unscanned_.set(static_cast<std::size_t>(y - 1));
  dirty_.set(static_cast<std::size_t>(y - 1));
}

bool Screen::rowHasText(int y) const {
  const auto i = static_cast<std::size_t>(y - 1);
  if (unscanned_[i]) {
    withText_[i] = std::any_of(rows_[i].begin(), rows_[i].end(), hasText);
    unscanned_.reset(i);
  }
  return withText_[i];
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
  if (keepScrolled_) scrolledOff_.push_back(rows_[0]);
  std::move(rows_.begin() + 1, rows_.end(), rows_.begin());
  // The new row at the foot is blank.
  withText_ >>= 1;
  unscanned_ >>= 1;
  rows_[screenRows - 1].fill(Cell{U' ', attr_});
  // Rows that moved keep their contents relative to the terminal only if
  // the backend scrolls too; it learns of the scroll from the counter.
  dirty_ >>= 1;
  dirty_.set(screenRows - 1);
  ++scrolled_;
}

void Screen::clearScreen() {
  if (listener_) listener_->screenClearing(rows_);
  for (Row& row : rows_) row.fill(Cell{U' ', attr_});
  withText_.reset();
  unscanned_.reset();
  dirty_.set();
  cursorX_ = 1;
  cursorY_ = 1;
}

void Screen::clearToEndOfLine() {
  auto& r = rows_[cursorY_ - 1];
  std::fill(r.begin() + (cursorX_ - 1), r.end(), Cell{U' ', attr_});
  unscanned_.set(static_cast<std::size_t>(cursorY_ - 1));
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
