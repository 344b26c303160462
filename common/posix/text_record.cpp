#include "common/posix/text_record.h"

#include <algorithm>
#include <cerrno>

#include "common/errors.h"
#include "common/posix/write_all.h"
#include "common/text.h"

namespace common::posix {
namespace {

bool blankRow(const Row& row) {
  return std::all_of(row.begin(), row.end(), [](const Cell& c) { return c.ch == U' '; });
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
  std::size_t end = row.size();
  while (end > 0 && row[end - 1].ch == U' ') --end;
  // A byte a character and the line end in one piece, where the row is
  // ASCII: any character beyond sets a bit above the seventh.
  char line[screenColumns + 1];
  char32_t all = 0;
  for (std::size_t i = 0; i < end; ++i) {
    all |= row[i].ch;
    line[i] = static_cast<char>(row[i].ch);
  }
  if (all < 0x80) {
    line[end] = '\n';
    pending_.append(line, end + 1);
  } else {
    appendUtf8(pending_, end, [&row](std::size_t i) { return row[i].ch; });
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

void TextRecord::rowScrolledOff(const Row& row) { addRow(row); }

void TextRecord::screenClearing(const std::array<Row, screenRows>& rows) {
  addScreen(rows);
  // Clearing a screen nobody wrote on starts no new page.
  if (rowsSinceClear_) formFeedDue_ = true;
  rowsSinceClear_ = false;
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
}

TextRecordTerminal::~TextRecordTerminal() {
  if (!screen_) return;
  // A program that ended without the console's finish still leaves its
  // final screen in the record, as far as it can be written.
  try {
    finish(*screen_);
  } catch (const RuntimeError&) {
  }
  screen_->setListener(nullptr);
}

void TextRecordTerminal::flush() {
  outputDue_ = false;
  std::string& text = record_.pending();
  if (failed_) {
    text.clear();
    return;
  }
  const int error = writeAll(fd_, text);
  text.clear();
  if (error == 0) return;
  failed_ = true;
  throw RuntimeError(error, ErrorPlace::standardOutput, outputFailure(error));
}

void TextRecordTerminal::present(Screen& screen) {
  screen.markPresented();
  if (!held_ && !record_.pending().empty()) flush();
}

void TextRecordTerminal::finish(Screen& screen) {
  screen.markPresented();
  record_.finish(screen);
  if (!held_) flush();
}

int TextRecordTerminal::writeHeld() {
  if (screen_) record_.finish(*screen_);
  std::string& text = record_.pending();
  const int error = failed_ ? 0 : writeAll(fd_, text);
  text.clear();
  failed_ = failed_ || error != 0;
  return error;
}

}  // namespace common::posix
