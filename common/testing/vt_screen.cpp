/*
 * Interprets a byte stream as a strict terminal would and keeps the resulting grid of cells, the
 * cursor and the pen. Bytes enter through feed, which sorts them into characters for put, line
 * feeds, and complete escape sequences for csi; unfinished ones stay in the members, so a sequence
 * may be split between two calls. Unexpected input is noted in problems rather than thrown, so a
 * test has to look at that list as well as at the differences from the model.
 */
#include "common/testing/vt_screen.h"

#include <algorithm>
#include <cstdio>

#include "common/vt/ansi_colours.h"

namespace common::testing {
namespace {

// Splits parameters at semicolons, with -1 for an empty one, so there is at least one entry: ""
// gives {-1} and "5;" gives {5, -1}. The n[0] accesses in csi rely on that.
std::vector<int> numbers(std::string_view params) {
  std::vector<int> out;
  int value = 0;
  bool any = false;
  for (char c : params) {
    if (c == ';') {
      out.push_back(any ? value : -1);
      value = 0;
      any = false;
    } else if (c >= '0' && c <= '9') {
      value = value * 10 + (c - '0');
      any = true;
    }
  }
  out.push_back(any ? value : -1);
  return out;
}

// A missing, empty or zero parameter takes the default: "0;5" with H means row 1, column 5.
int orDefault(const std::vector<int>& n, std::size_t i, int fallback) {
  return i < n.size() && n[i] > 0 ? n[i] : fallback;
}

}  // namespace

VtScreen::VtScreen(int columns, int rows, bool backgroundColourErase)
    : columns_(columns),
      rows_(rows),
      backgroundColourErase_(backgroundColourErase),
      cells_(static_cast<std::size_t>(columns * rows)),
      bottom_(rows) {}

void VtScreen::resize(int columns, int rows) {
  std::vector<Cell> cells(static_cast<std::size_t>(columns * rows));
  // cell still reads the old grid with the old columns_, so both may change only after this copy.
  for (int y = 1; y <= std::min(rows, rows_); ++y)
    for (int x = 1; x <= std::min(columns, columns_); ++x)
      cells[static_cast<std::size_t>((y - 1) * columns + (x - 1))] = cell(x, y);
  cells_ = std::move(cells);
  columns_ = columns;
  rows_ = rows;
  x_ = std::min(x_, columns);
  y_ = std::min(y_, rows);
  pendingWrap_ = false;
  top_ = 1;
  bottom_ = rows;
}

std::u32string VtScreen::rowText(int y) const {
  std::u32string text;
  for (int x = 1; x <= columns_; ++x) text.push_back(cell(x, y).ch);
  while (!text.empty() && text.back() == U' ') text.pop_back();
  return text;
}

VtScreen::Cell VtScreen::erased() const {
  Cell blank;
  if (backgroundColourErase_) blank.bg = pen_.bg;
  return blank;
}

int VtScreen::pcAttribute(const Cell& c) { return vt::pcAttributeOfAnsi(c.fg, c.bg, c.blink); }

void VtScreen::feed(std::string_view bytes) {
  for (char byte : bytes) {
    const auto b = static_cast<unsigned char>(byte);
    if (utf8_.pending()) {
      const Utf8Decoder::Step step = utf8_.feed(b);
      if (step == Utf8Decoder::Step::done) put(utf8_.value());
      // A broken sequence falls through, so that the byte which broke it is still handled as a
      // start of its own.
      if (step != Utf8Decoder::Step::broken) continue;
      problems.push_back("broken UTF-8");
    }
    if (inEscape_) {
      if (b == 0x18) {  // CAN ends the sequence
        inEscape_ = false;
        sequence_.clear();
        continue;
      }
      sequence_.push_back(byte);
      // '[' itself lies in the range of final bytes, so it has to be dealt with before that test.
      if (sequence_.size() == 1) {
        if (byte != '[') {
          problems.push_back("unknown escape " + sequence_);
          inEscape_ = false;
          sequence_.clear();
        }
        continue;
      }
      if (b >= 0x40 && b <= 0x7E) {
        inEscape_ = false;
        // sequence_ lacks the ESC but holds '[' and the final byte: "[2;5H" passes on "2;5" and
        // 'H'.
        csi(std::string_view(sequence_).substr(1, sequence_.size() - 2), byte);
        sequence_.clear();
      } else if (b < 0x20 || b > 0x3F) {
        problems.push_back("malformed sequence");
        inEscape_ = false;
        sequence_.clear();
      }
      continue;
    }
    if (b == 0x1B) {
      inEscape_ = true;
      continue;
    }
    if (b == '\r') {
      x_ = 1;
      pendingWrap_ = false;
      continue;
    }
    if (b == '\n') {
      lineFeed();
      continue;
    }
    if (b == 0x18) continue;
    // Tab and other C0 controls end up here, since CR, LF, ESC and CAN are taken above.
    if (b < 0x80 && isControl(b)) {
      problems.push_back("control character " + std::to_string(b));
      continue;
    }
    if (b < 0x80)
      put(b);
    else if (utf8_.feed(b) != Utf8Decoder::Step::more)
      problems.push_back("broken UTF-8");
  }
}

void VtScreen::put(char32_t ch) {
  if (isControl(ch)) {
    problems.push_back("C1 control sent as a character");
    return;
  }
  if (pendingWrap_) {
    // The terminal would wrap here (or, without autowrap, overwrite the
    // last column): the backend must move the cursor first.
    problems.push_back("character written after the last column in row " + std::to_string(y_));
    return;
  }
  // After a write in the last column x_ stays there, and pendingWrap_ marks the row as full until
  // a move clears it.
  Cell& c = cells_[(y_ - 1) * columns_ + (x_ - 1)];
  c = pen_;
  c.ch = ch;
  if (x_ < columns_)
    ++x_;
  else
    pendingWrap_ = true;
}

void VtScreen::scrollRegionUp() {
  // Kept where the whole screen scrolls, as terminals keep their history.
  if (top_ == 1 && bottom_ == rows_) history_.push_back(rowText(1));
  // Runs from the top so that each row is copied up before it is overwritten; y * columns_ is
  // where row y + 1 starts. With a region of 2 to 4, rows 3 and 4 move to 2 and 3, and row 4 is
  // blanked. The history entry has to be taken before this.
  for (int y = top_; y < bottom_; ++y)
    for (int x = 1; x <= columns_; ++x) cells_[(y - 1) * columns_ + (x - 1)] = cells_[y * columns_ + (x - 1)];
  // Erased in the current background, as xterm does, or in the default
  // colours by a terminal without background colour erase.
  for (int x = 1; x <= columns_; ++x) cells_[(bottom_ - 1) * columns_ + (x - 1)] = erased();
}

// Moves down only; the column stays. On the region's bottom row the region scrolls instead, and on
// the last screen row below a region nothing moves.
void VtScreen::lineFeed() {
  pendingWrap_ = false;
  if (y_ == bottom_) {
    scrollRegionUp();
  } else if (y_ < rows_) {
    ++y_;
  }
}

// Accepts less than xterm does: bold, bright backgrounds and extended colours are reported as
// problems. An empty parameter arrives as -1 and resets the pen just as 0 does.
void VtScreen::sgr(std::string_view params) {
  const std::vector<int> n = numbers(params);
  for (int v : n) {
    if (v <= 0) {
      pen_ = Cell{};
    } else if (v >= 30 && v <= 37) {
      pen_.fg = v - 30;
    } else if (v >= 90 && v <= 97) {
      pen_.fg = v - 90 + 8;
    } else if (v >= 40 && v <= 47) {
      pen_.bg = v - 40;
    } else if (v == 39) {
      pen_.fg = -1;
    } else if (v == 49) {
      pen_.bg = -1;
    } else if (v == 5) {
      pen_.blink = true;
    } else if (v == 25) {
      pen_.blink = false;
    } else {
      problems.push_back("unexpected SGR " + std::to_string(v));
    }
  }
}

void VtScreen::csi(std::string_view params, char final) {
  if (!params.empty() && params[0] == '?') {
    // Autowrap is only recorded here, put does not consult it; cursor visibility (?25) is accepted
    // without effect. Private modes leave the cursor and a pending wrap alone.
    if (params == "?7" && (final == 'l' || final == 'h')) {
      autowrap_ = final == 'h';
    } else if (params != "?25") {
      problems.push_back("unexpected private mode " + std::string(params));
    }
    return;
  }
  const std::vector<int> n = numbers(params);
  auto clampX = [this](int x) { return x < 1 ? 1 : (x > columns_ ? columns_ : x); };
  auto clampY = [this](int y) { return y < 1 ? 1 : (y > rows_ ? rows_ : y); };
  pendingWrap_ = false;
  switch (final) {
    case 'H':
    case 'f':
      y_ = clampY(orDefault(n, 0, 1));
      x_ = clampX(orDefault(n, 1, 1));
      break;
    case 'G':
      x_ = clampX(orDefault(n, 0, 1));
      break;
    case 'C':
      x_ = clampX(x_ + orDefault(n, 0, 1));
      break;
    case 'D':
      x_ = clampX(x_ - orDefault(n, 0, 1));
      break;
    case 'A':
      y_ = clampY(y_ - orDefault(n, 0, 1));
      break;
    case 'B':
      y_ = clampY(y_ + orDefault(n, 0, 1));
      break;
    case 'm':
      sgr(params);
      break;
    case 'r':
      // Without parameters the region is the whole screen again. Either way the cursor goes to the
      // top-left corner.
      top_ = orDefault(n, 0, 1);
      bottom_ = orDefault(n, 1, rows_);
      if (bottom_ > rows_) bottom_ = rows_;
      x_ = y_ = 1;
      break;
    case 'J':
      if (n[0] == 2 || n[0] <= 0) {
        // 0 or nothing erases from the cursor to the end, 2 the whole screen; the cursor stays. At
        // column 3 of row 2 on 80 columns, from is 80 + 2 = 82.
        const std::size_t from = n[0] == 2 ? 0 : static_cast<std::size_t>((y_ - 1) * columns_ + (x_ - 1));
        for (std::size_t i = from; i < cells_.size(); ++i) cells_[i] = erased();
      } else {
        problems.push_back("unexpected erase");
      }
      break;
    case 'K':
      if (n[0] <= 0) {
        for (int x = x_; x <= columns_; ++x) cells_[(y_ - 1) * columns_ + (x - 1)] = erased();
      } else {
        problems.push_back("unexpected line erase");
      }
      break;
    default:
      problems.push_back(std::string("unexpected sequence ") + std::string(params) + final);
  }
}

// Walks the fixed size of the model, so the terminal must have at least that many columns and
// rows: cell does no bounds check.
std::string VtScreen::differencesFrom(const Screen& screen) const {
  std::string out;
  int reported = 0;
  for (int y = 1; y <= screenRows; ++y) {
    for (int x = 1; x <= screenColumns; ++x) {
      const Cell& c = cell(x, y);
      const common::Cell& m = screen.cell(x, y);
      // A blank the terminal erased itself keeps only a background.
      const bool erasedBlank = c.ch == U' ' && m.ch == U' ' && c.fg < 0 && c.bg >= 0 && !c.blink;
      // An erased blank has no text colour and so no full PC attribute to compare; only its
      // background is matched.
      const bool same = erasedBlank ? c.bg == vt::ansiColour[m.attr.background()] : pcAttribute(c) == m.attr.value;
      if (c.ch != m.ch || !same) {
        // Counts each difference but prints the first ten: 13 give ten lines and "3 more".
        if (++reported <= 10) {
          char line[96];
          std::snprintf(line, sizeof line, "(%d,%d): terminal U+%04X attr %d, model U+%04X attr %d\n", x, y,
                        static_cast<unsigned>(c.ch), pcAttribute(c), static_cast<unsigned>(m.ch), m.attr.value);
          out += line;
        }
      }
    }
  }
  if (reported > 10) out += std::to_string(reported - 10) + " more\n";
  // A pending wrap counts as a cursor difference even when the coordinates agree.
  if (x_ != screen.whereX() || y_ != screen.whereY() || pendingWrap_)
    out += "cursor (" + std::to_string(x_) + "," + std::to_string(y_) + ") model (" + std::to_string(screen.whereX()) +
           "," + std::to_string(screen.whereY()) + ")\n";
  return out;
}

}  // namespace common::testing
