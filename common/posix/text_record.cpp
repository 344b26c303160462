#include "common/posix/text_record.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>

#include "common/errors.h"
#include "common/posix/write_all.h"
#include "common/text.h"

namespace common::posix {
namespace {

bool blankRow(const Row& row) {
  return std::all_of(row.begin(), row.end(), [](const Cell& c) { return c.ch == U' '; });
}

constexpr std::size_t notAscii = ~std::size_t{0};

// The row's characters as bytes in `line`, and the length of the row
// without its trailing blanks; notAscii when a character is beyond ASCII.
std::size_t asciiLine(const Row& row, char* line) {
  char32_t all = 0;
  std::size_t end = 0;
  for (std::size_t i = 0; i < row.size(); ++i) {
    all |= row[i].ch;
    line[i] = static_cast<char>(row[i].ch);
    if (row[i].ch != U' ') end = i + 1;
  }
  // Any character beyond ASCII sets a bit above the seventh.
  return all < 0x80 ? end : notAscii;
}

}  // namespace

// Room for a due piece and the screen that may follow it before it is
// written, taken once.
TextRecord::TextRecord() { pending_.reserve(dueSize + screenRows * (4 * screenColumns + 2)); }

void TextRecord::addRow(const Row& row) {
  if (formFeedDue_) {
    pending_ += '\f';
    formFeedDue_ = false;
  }
  // A byte a character and the line end in one piece, where the row is
  // ASCII.
  char line[screenColumns + 1];
  if (const std::size_t end = asciiLine(row, line); end != notAscii) {
    line[end] = '\n';
    pending_.append(line, end + 1);
  } else {
    std::size_t shown = row.size();
    while (shown > 0 && row[shown - 1].ch == U' ') --shown;
    appendUtf8(pending_, shown, [&row](std::size_t i) { return row[i].ch; });
    pending_ += '\n';
  }
  rowsSinceClear_ = true;
  if (due_ && pending_.size() >= dueSize) *due_ = true;
}

void TextRecord::addScreen(const std::array<Row, screenRows>& rows) {
  int last = screenRows;
  while (last > 0 && blankRow(rows[last - 1])) --last;
  for (int y = 0; y < last; ++y) addRow(rows[y]);
}

void TextRecord::rowScrolledOff(const Row& row) {
  addRow(row);
  if (next_) next_->rowScrolledOff(row);
}

void TextRecord::screenClearing(const std::array<Row, screenRows>& rows) {
  addScreen(rows);
  // Clearing a screen nobody wrote on starts no new page.
  if (rowsSinceClear_) formFeedDue_ = true;
  rowsSinceClear_ = false;
  if (next_) next_->screenClearing(rows);
}

void TextRecord::finish(const Screen& screen) {
  if (finished_) return;
  finished_ = true;
  // Exactly what the screen shows at the end: the empty rows above the
  // cursor too, when the program left them for what follows.
  const int last = screen.lastRowAtEnd();
  for (int y = 1; y <= last; ++y) addRow(screen.row(y));
}

void TextRecordTerminal::attach(Screen& screen) {
  screen_ = &screen;
  screen.setListener(&record_);
  listens_ = true;
}

void TextRecordTerminal::attachAfter(TextRecordTerminal& first) {
  screen_ = first.screen_;
  first.record_.passOnTo(&record_);
}

TextRecordTerminal::~TextRecordTerminal() {
  if (!screen_) return;
  // A program that ended without the console's finish still leaves its
  // final screen in the record, as far as it can be written.
  try {
    finish(*screen_);
  } catch (const RuntimeError&) {
  }
  if (listens_) screen_->setListener(nullptr);
}

void OpenLine::show(TextView cells, std::size_t cursor, std::string& out) {
  if (cells == shown_ && cursor == column_) return;
  std::size_t column;
  if (column_ == shown_.size() && cells.starts_with(shown_)) {
    appendUtf8(out, cells.substr(shown_.size()));
    column = cells.size();
  } else {
    out += '\r';
    appendUtf8(out, cells);
    column = cells.size();
    if (shown_.size() > column) {
      out.append(shown_.size() - column, ' ');
      column = shown_.size();
    }
  }
  // Only CR goes back: the text before the cursor is written again.
  if (column != cursor) {
    out += '\r';
    appendUtf8(out, cells.substr(0, cursor));
  }
  shown_ = cells;
  column_ = cursor;
}

void OpenLine::clear(std::string& out) {
  if (shown_.empty()) return;
  out += '\r';
  out.append(shown_.size(), ' ');
  out += '\r';
  shown_.clear();
  column_ = 0;
}

void OpenLine::replaceWith(std::string_view lines, std::string& out) {
  std::size_t from = 0;
  // A line that starts a page starts on an empty line, as in a file; any
  // other first line goes over what is shown, blanks after it where the
  // shown text was longer.
  if (!shown_.empty() && !lines.empty() && lines.front() == '\f') clear(out);
  if (!shown_.empty()) {
    const std::size_t end = lines.find('\n');
    const std::string_view first = lines.substr(0, end);
    // Cells: the bytes that start a UTF-8 sequence.
    const auto cells = static_cast<std::size_t>(std::count_if(
        first.begin(), first.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
    out += '\r';
    out += first;
    if (shown_.size() > cells) out.append(shown_.size() - cells, ' ');
    from = first.size();
  }
  for (const char c : lines.substr(from)) {
    if (c == '\n') out += '\r';
    out += c;
  }
  shown_.clear();
  column_ = 0;
}

void TextRecordTerminal::stopIfFailed(int error) {
  if (error == 0) return;
  failed_ = true;
  if (showOnly_) return;
  throw RuntimeError(error, ErrorPlace::standardOutput, outputFailure(error));
}

void TextRecordTerminal::flush() {
  outputDue_ = false;
  std::string& text = record_.pending();
  if (failed_) {
    text.clear();
    return;
  }
  const int error = writeAll(fd_, bytesOf(text));
  text.clear();
  stopIfFailed(error);
}

const std::string& TextRecordTerminal::bytesOf(const std::string& text) {
  if (!onTerminal_) return text;
  crText_.clear();
  for (const char c : text) {
    if (c == '\n') crText_ += '\r';
    crText_ += c;
  }
  return crText_;
}

void TextRecordTerminal::presentOnTerminal(const Screen& screen, bool ended) {
  outputDue_ = false;
  std::string& text = record_.pending();
  crText_.clear();
  if (!text.empty()) openLine_.replaceWith(text, crText_);
  text.clear();
  if (ended) {
    openLine_.clear(crText_);
  } else {
    // The row up to the cursor, or up to its last character beyond it.
    const Row& row = screen.row(screen.whereY());
    const auto cursor = static_cast<std::size_t>(screen.whereX() - 1);
    std::size_t end = row.size();
    while (end > cursor && row[end - 1].ch == U' ') --end;
    cells_.clear();
    for (std::size_t i = 0; i < end; ++i) cells_ += row[i].ch;
    openLine_.show(cells_, cursor, crText_);
  }
  if (!failed_ && !crText_.empty()) stopIfFailed(writeAll(fd_, crText_));
}

void TextRecordTerminal::present(Screen& screen) {
  screen.markPresented();
  if (held_) return;
  if (onTerminal_)
    presentOnTerminal(screen, false);
  else if (!record_.pending().empty())
    flush();
}

void TextRecordTerminal::finish(Screen& screen) {
  screen.markPresented();
  record_.finish(screen);
  if (held_) return;
  if (onTerminal_)
    presentOnTerminal(screen, true);
  else
    flush();
}

int TextRecordTerminal::writeHeld() {
  if (screen_) record_.finish(*screen_);
  std::string& text = record_.pending();
  const int error = failed_ ? 0 : writeAll(fd_, bytesOf(text));
  text.clear();
  failed_ = failed_ || error != 0;
  return error;
}

}  // namespace common::posix
