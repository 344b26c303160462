#include "common/vt/screen_renderer.h"

#include <algorithm>
#include <vector>

#include "common/text.h"
#include "common/vt/ansi_colours.h"
#include "common/vt/char_width.h"

namespace common::vt {
namespace {

void appendNumber(std::string& out, int n) {
  char digits[12];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0);
  while (count > 0) out.push_back(digits[--count]);
}

// A cursor move by `count` columns: CUF ('C') or CUB ('D'), the count left
// out when it is 1.
void appendColumnMove(std::string& out, int count, char direction) {
  out += "\x1b[";
  if (count > 1) appendNumber(out, count);
  out += direction;
}

void appendCup(std::string& out, int x, int y) {
  out += "\x1b[";
  if (x == 1 && y == 1) {
    out += 'H';
    return;
  }
  appendNumber(out, y);
  if (x != 1) {
    out += ';';
    appendNumber(out, x);
  }
  out += 'H';
}

}  // namespace

std::string ScreenRenderer::sgrParameters(Attribute attr) {
  std::string p;
  const int fg = attr.foreground();
  appendNumber(p, (fg >= 8 ? 90 : 30) + ansiColour[fg & 7]);
  p += ';';
  appendNumber(p, 40 + ansiColour[attr.background()]);
  if (attr.blink()) p += ";5";
  return p;
}

void ScreenRenderer::invalidate() {
  for (auto& row : front_) row.fill(DrawnCell{});
  cleared_ = false;
  attrKnown_ = false;
  cursorX_ = cursorY_ = 0;
}

void ScreenRenderer::setAttribute(Attribute attr) {
  if (attrKnown_ && attr == attr_) return;
  std::string p;
  if (!attrKnown_) {
    p = "0;" + sgrParameters(attr);
  } else {
    auto add = [&p](int n) {
      if (!p.empty()) p += ';';
      appendNumber(p, n);
    };
    if (attr.foreground() != attr_.foreground())
      add((attr.foreground() >= 8 ? 90 : 30) + ansiColour[attr.foreground() & 7]);
    if (attr.background() != attr_.background()) add(40 + ansiColour[attr.background()]);
    if (attr.blink() != attr_.blink()) add(attr.blink() ? 5 : 25);
  }
  out_ += "\x1b[";
  out_ += p;
  out_ += 'm';
  attr_ = attr;
  attrKnown_ = true;
}

ScreenRenderer::RowMove ScreenRenderer::moveInRow(int from, int x, int y, const Row& row) const {
  RowMove move;
  if (x == from) return move;
  std::string& bytes = move.bytes;
  if (x == 1) {
    bytes = "\r";
  } else if (x > from) {
    appendColumnMove(bytes, x - from, 'C');
  } else {
    appendColumnMove(bytes, from - x, 'D');
  }
  if (x != 1) {
    std::string absolute = "\x1b[";
    appendNumber(absolute, x);
    absolute += 'G';
    if (absolute.size() < bytes.size()) bytes = absolute;
  }
  // Writing the unchanged cells in between again, in the current
  // attribute, can be shorter than a move.
  if (x > from && x - from <= 4 && attrKnown_) {
    std::string gap;
    bool usable = true;
    for (int i = from; i < x && usable; ++i) {
      const DrawnCell& f = front_[y - 1][i - 1];
      usable = f.ch != 0 && row[i - 1].attr == attr_ && f.ch == drawnCharacter(row[i - 1].ch);
      appendUtf8(gap, f.ch);
    }
    if (usable && gap.size() <= bytes.size()) {
      bytes = gap;
      move.rewriteFrom = from;
    }
  }
  return move;
}

void ScreenRenderer::moveTo(int x, int y, const Row& row) {
  if (cursorX_ == x && cursorY_ == y) return;
  RowMove move;
  if (cursorY_ == y && cursorX_ != 0) {
    move = moveInRow(cursorX_, x, y, row);
  } else {
    appendCup(move.bytes, x, y);
    // One row down: CR LF (also where the terminal adds a CR to each LF),
    // which never scrolls from above the last row, then along the row.
    if (cursorY_ >= 1 && cursorY_ < screenRows && y == cursorY_ + 1) {
      RowMove below = moveInRow(1, x, y, row);
      below.bytes.insert(0, "\r\n");
      if (below.bytes.size() < move.bytes.size()) move = std::move(below);
    }
  }
  if (move.rewriteFrom != 0)
    for (int i = move.rewriteFrom; i < x; ++i) front_[y - 1][i - 1] = DrawnCell{front_[y - 1][i - 1].ch, attr_, false};
  out_ += move.bytes;
  cursorX_ = x;
  cursorY_ = y;
}

void ScreenRenderer::scrollUp(int count, Attribute fill) {
  // Only rows 1 to 25 move, also on a taller terminal; the line feeds at
  // the bottom margin scroll the region. Where the terminal's rows are the
  // screen's and it erases in the background colour, the rows that come in
  // are blank in the background of the attribute set before them. Anywhere
  // else they come in the default colours, so that nothing outside the
  // screen takes the program's colours, and are drawn in full.
  out_ += "\x1b[1;25r\x1b[25H";
  DrawnCell blank;
  if (eraseLines_) {
    setAttribute(fill);
    blank = DrawnCell{U' ', fill, true};
  } else {
    out_ += "\x1b[0m";
    attrKnown_ = false;
  }
  out_.append(static_cast<std::size_t>(count), '\n');
  std::move(front_.begin() + count, front_.end(), front_.begin());
  for (int y = screenRows - count; y < screenRows; ++y) front_[y].fill(blank);
  cursorX_ = 1;
  cursorY_ = screenRows;
}

void ScreenRenderer::setTerminal(int columns, int rows, bool backgroundColourErase) {
  // An erase reaches the terminal's right margin (the line) or its last row
  // (the screen): usable only where those are the screen's own.
  eraseLines_ = backgroundColourErase && columns == screenColumns;
  eraseScreen_ = eraseLines_ && rows == screenRows;
}

ScreenRenderer::RowWork ScreenRenderer::rowWork(const Row& row, const FrontRow& front, bool countCells) const {
  RowWork work;
  // The blanks at the end of the row that share one background can go with
  // one erase to the end of the line, when enough of them need drawing.
  if (eraseLines_ && row[screenColumns - 1].ch == U' ') {
    const int background = row[screenColumns - 1].attr.background();
    int start = screenColumns;
    while (start > 1 && row[start - 2].ch == U' ' && row[start - 2].attr.background() == background) --start;
    int toDraw = 0;
    for (int x = start; x <= screenColumns; ++x) toDraw += !shows(front[x - 1], row[x - 1]);
    if (toDraw > minimumBlanksToErase) work.tail = start;
  }
  if (countCells)
    for (int x = 1; x < work.tail; ++x) work.toDraw += !shows(front[x - 1], row[x - 1]);
  return work;
}

int ScreenRenderer::cost(const RowWork& work) {
  return work.toDraw + (work.tail <= screenColumns ? minimumBlanksToErase : 0);
}

bool ScreenRenderer::erasingIsShorter(const Screen& screen, Attribute fill) const {
  // After the erase every cell but the blanks in its background is drawn.
  int byDifference = 0, afterErase = 0;
  for (int y = 1; y <= screenRows; ++y) {
    byDifference += cost(rowWork(screen.row(y), front_[y - 1], true));
    for (const Cell& cell : screen.row(y)) afterErase += cell.ch != U' ' || cell.attr.background() != fill.background();
  }
  // The erase itself: colours and four bytes.
  return afterErase + minimumBlanksToErase < byDifference;
}

void ScreenRenderer::renderRow(const Row& row, int y) {
  auto& front = front_[y - 1];
  const int tail = rowWork(row, front, false).tail;
  for (int x = 1; x < tail; ++x) {
    const Cell& cell = row[x - 1];
    if (shows(front[x - 1], cell)) continue;
    moveTo(x, y, row);
    setAttribute(cell.attr);
    const char32_t ch = drawnCharacter(cell.ch);
    appendUtf8(out_, ch);
    front[x - 1] = DrawnCell{ch, cell.attr, false};
    // After column 80 terminals differ (pending wrap, or column 81 on a
    // wider one): the next output moves explicitly.
    cursorX_ = x < screenColumns ? x + 1 : 0;
  }
  if (tail <= screenColumns) {
    moveTo(tail, y, row);
    // Only the background of an erased cell shows: any attribute with it
    // will do, the current one first.
    if (!attrKnown_ || attr_.background() != row[tail - 1].attr.background()) setAttribute(row[tail - 1].attr);
    out_ += "\x1b[K";
    for (int x = tail; x <= screenColumns; ++x) front[x - 1] = DrawnCell{U' ', attr_, true};
  }
}

void ScreenRenderer::eraseScreen(Attribute fill) {
  setAttribute(fill);
  out_ += "\x1b[2J";
  for (auto& row : front_) row.fill(DrawnCell{U' ', fill, true});
}

void ScreenRenderer::sendScrolledRows(const Screen& screen, Attribute fill) {
  const int scrolled = screen.scrolledSincePresent();
  if (scrolled == 0) return;
  const std::vector<Row>& off = screen.scrolledOffRows();
  if (!history_ || off.size() != static_cast<std::size_t>(scrolled)) {
    // No history to send them to, or rows not kept (nothing was sent
    // before): the terminal follows the scroll, the rows that left are lost.
    if (scrolled >= screenRows)
      for (auto& row : front_) row.fill(DrawnCell{});
    else
      scrollUp(scrolled, fill);
    return;
  }
  // The rows that left, then the screen's, form one column of lines; the
  // terminal's rows show the lines from `shown` on. Each round draws the
  // lines that are still to leave and are on the terminal, as they last
  // stood, and scrolls them off into its history, up to a screenful at a
  // time.
  for (int shown = 0; shown < scrolled;) {
    const int count = std::min(scrolled - shown, screenRows);
    for (int y = 1; y <= count; ++y) renderRow(off[static_cast<std::size_t>(shown + y - 1)], y);
    scrollUp(count, fill);
    shown += count;
  }
}

void ScreenRenderer::draw(const Screen& screen, bool all) {
  for (int y = 1; y <= screenRows; ++y)
    if (all || screen.rowDirty(y)) renderRow(screen.row(y), y);
  moveTo(screen.whereX(), screen.whereY(), screen.row(screen.whereY()));
}

const std::string& ScreenRenderer::render(Screen& screen) {
  out_.clear();
  // A cleared screen shows blanks in one attribute, and the rows scrolled
  // in are blank in the attribute current at the scroll: the bottom right
  // cell most likely still shows it.
  const Attribute fill = screen.cell(screenColumns, screenRows).attr;
  if (!cleared_) {
    attrKnown_ = false;
    cursorX_ = cursorY_ = 1;
    cleared_ = true;
    if (eraseScreen_) {
      out_ += "\x1b[r\x1b[?7l\x1b[H";
      eraseScreen(fill);
    } else {
      // Default colours for the parts of a larger terminal outside the
      // screen.
      out_ += "\x1b[0m\x1b[r\x1b[?7l\x1b[H\x1b[2J";
      for (auto& row : front_) row.fill(DrawnCell{});
    }
    sendScrolledRows(screen, fill);
    draw(screen, true);
  } else {
    sendScrolledRows(screen, fill);
    if (eraseScreen_ && screen.allRowsDirty() && erasingIsShorter(screen, fill)) {
      // Most of the screen changed (a cleared screen in new colours): erase
      // it all and draw what is not blank.
      eraseScreen(fill);
      draw(screen, true);
    } else {
      draw(screen, false);
    }
  }
  screen.markPresented();
  // From now on every row that leaves the screen is sent before it goes.
  if (history_) screen.keepScrolledRows();
  return out_;
}

std::string ScreenRenderer::endSequence(const Screen& screen) {
  std::string out = "\x1b[0m\x1b[r\x1b[?7h";
  // The shell goes on at the start of the row after the program's own
  // rows, scrolling only when that is below row 25; the rows from there on
  // keep what the program left, colours and all.
  const int own = screen.lastOwnRow();
  if (own == 0) {
    out += "\x1b[H";
  } else {
    appendCup(out, 1, own);
    out += "\r\n";
  }
  return out;
}

std::string ScreenRenderer::sizeNotice(int columns, int rows) {
  std::string size;
  appendNumber(size, columns);
  size += " x ";
  appendNumber(size, rows);
  const std::u32string lines[] = {
      U"Das Terminal ist zu klein (" + fromUtf8(size) + U").",
      U"Das Programm braucht 80 x 25 Zeichen.",
      U"Bitte das Fenster vergrößern.",
  };
  std::string out = "\x1b[0m\x1b[r\x1b[?7l\x1b[H\x1b[2J";
  int y = 1;
  for (const auto& line : lines) {
    if (y > rows) break;
    appendCup(out, 1, y++);
    out += toUtf8(std::u32string_view(line).substr(0, static_cast<std::size_t>(std::max(columns, 0))));
  }
  out += "\x1b[H";
  return out;
}

std::string ScreenRenderer::plainEnd(const Screen& screen) {
  std::string out = "\x1b[0m\x1b[r\x1b[?7h\x1b[H\x1b[2J";
  const int last = screen.lastRowAtEnd();
  for (int y = 1; y <= last; ++y) {
    Text line;
    for (const Cell& c : screen.row(y)) line.push_back(drawnCharacter(c.ch));
    while (!line.empty() && line.back() == U' ') line.pop_back();
    out += toUtf8(line);
    out += "\r\n";
  }
  return out;
}

}  // namespace common::vt
