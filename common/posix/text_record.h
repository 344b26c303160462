// The screen as a plain-text record, for standard output that is not a
// terminal (a file or a pipe): every row as it leaves the screen (scrolled
// off the top or cleared away), and at the end the rows of the final
// screen. Rows are right-trimmed, the empty rows at the end of a screen are
// left out, and a form feed stands between one cleared screen and the next.
#pragma once

#include <string>

#include "common/screen.h"
#include "common/terminal.h"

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
  bool formFeedDue_ = false;
  // Rows already given since the last clearing: the screen was written.
  bool rowsSinceClear_ = false;
  bool finished_ = false;
};

// A Terminal that writes the record to a file descriptor at the end of
// every write operation. A write that fails ends the program: present and
// finish throw the runtime error stop with the operating system's error
// number, quietly (no reason) when the reader went away; after that nothing
// more is written.
class TextRecordTerminal : public Terminal {
 public:
  // With `crLineEnds` each line ends with CR LF (a terminal in raw mode).
  explicit TextRecordTerminal(int fd, bool crLineEnds = false) : fd_(fd), crLineEnds_(crLineEnds) {
    record_.signalDueTo(&outputDue_);
  }
  ~TextRecordTerminal() override;
  // Follows the rows that leave this screen.
  void attach(Screen& screen);
  void present(Screen& screen) override;
  void finish(Screen& screen) override;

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
  Screen* screen_ = nullptr;
  int fd_;
  bool crLineEnds_;
  std::string crText_;
  bool failed_ = false;
  bool held_ = false;
  TextRecord record_;
};

}  // namespace common::posix
