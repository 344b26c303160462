// The screen as a plain-text record, for standard output that is not a
// terminal (a file or a pipe): every row as it leaves the screen (scrolled
// off the top or cleared away), and at the end the rows of the final
// screen. Rows are right-trimmed, the empty rows at the end of a screen are
// left out, and a form feed stands between one cleared screen and the next.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "common/screen.h"
#include "common/terminal.h"
#include "common/text.h"

namespace common::posix {

class TextRecord : public ScreenListener {
 public:
  // From this much text on the record is due to be written: it is written
  // in pieces of about this size, and the text kept stays small.
  static constexpr std::size_t dueSize = 16 * 1024;

  TextRecord();
  // `flag` is set when the text not yet taken reaches dueSize (none: the
  // text is kept whatever its size).
  void signalDueTo(bool* flag) { due_ = flag; }
  // Passes the rows on to another listener, after taking them itself.
  void passOnTo(ScreenListener* next) { next_ = next; }
  void rowScrolledOff(const Row& row) override;
  void screenClearing(const std::array<Row, screenRows>& rows) override;
  // The rows of the final screen.
  void finish(const Screen& screen);

  // Text recorded and not yet taken by the writer.
  std::string& pending() { return pending_; }

 private:
  void addRow(const Row& row);
  void addScreen(const std::array<Row, screenRows>& rows);

  std::string pending_;
  bool* due_ = nullptr;
  ScreenListener* next_ = nullptr;
  bool formFeedDue_ = false;
  // Rows already given since the last clearing: the screen was written.
  bool rowsSinceClear_ = false;
  bool finished_ = false;
};

// The last line of a terminal without cursor addressing that shows the
// record: below the record's complete lines it shows the row the cursor is
// on as it stands, without its line end, so that a prompt is seen while the
// program waits for its answer. Such a terminal knows CR and LF only: a
// change goes back with CR and writes the row again, with blanks over what
// is left of a longer text shown before; text that only grows at the cursor
// is just added. The line holds nothing that stays: the record's lines take
// its place when they come, so that the terminal shows every line of the
// record exactly once.
class OpenLine {
 public:
  // Appends the bytes that make the line show `cells`, the terminal's
  // cursor after the first `cursor` of them (at most all).
  void show(TextView cells, std::size_t cursor, std::string& out);
  // Appends whole lines of the record (each ended with LF), with CR LF line
  // ends, in place of what the line shows; the line is then empty.
  void replaceWith(std::string_view lines, std::string& out);
  // Appends the bytes that blank the line, the cursor at its start.
  void clear(std::string& out);
  bool empty() const { return shown_.empty(); }

 private:
  Text shown_;
  // The terminal's cursor, in cells from the start of the line.
  std::size_t column_ = 0;
};

// A Terminal that writes the record to a file descriptor at the end of
// every write operation. A write that fails ends the program: present and
// finish throw the runtime error stop with the operating system's error
// number, quietly (no reason) when the reader went away; after that nothing
// more is written.
class TextRecordTerminal : public Terminal {
 public:
  // With `onTerminal` (a terminal in raw mode, without cursor addressing)
  // each line ends with CR LF, and the cursor's row is shown on an open line
  // below the record's lines while it is not yet part of the record.
  explicit TextRecordTerminal(int fd, bool onTerminal = false) : fd_(fd), onTerminal_(onTerminal) {
    record_.signalDueTo(&outputDue_);
  }
  ~TextRecordTerminal() override;
  // Follows the rows that leave this screen.
  void attach(Screen& screen);
  // Follows the rows that leave the screen `first` is attached to, as
  // `first` passes them on (a second record of the same screen).
  void attachAfter(TextRecordTerminal& first);
  void present(Screen& screen) override;
  void finish(Screen& screen) override;

  // Only shows what another record keeps (standard output recorded while
  // the terminal shows the dialog): a failed write is no failure of the
  // program, as with a drawn screen; a terminal that is gone ends the
  // program at its next key read. Nothing more is written after it.
  void showOnly() { showOnly_ = true; }

  // Keeps the whole record until writeHeld: for a record that a reader such
  // as tee copies onto the terminal the screen is drawn on, where rows
  // arriving during the run would run across the drawing.
  void holdUntilEnd() {
    held_ = true;
    record_.signalDueTo(nullptr);
  }
  // Writes the held record, the final screen included; the operating
  // system's error number when that fails, else 0.
  int writeHeld();

 private:
  void flush();
  // The bytes to write for the record's text.
  const std::string& bytesOf(const std::string& text);
  // The terminal's record: the text gathered in place of the open line,
  // then the cursor's row on it, unless the run `ended`.
  void presentOnTerminal(const Screen& screen, bool ended);
  // Ends the program with the runtime error of a failed write.
  void stopIfFailed(int error);
  Screen* screen_ = nullptr;
  bool listens_ = false;  // the screen's listener is this record
  int fd_;
  bool onTerminal_;
  std::string crText_;
  OpenLine openLine_;
  Text cells_;
  bool failed_ = false;
  bool showOnly_ = false;
  bool held_ = false;
  TextRecord record_;
};

}  // namespace common::posix
