/*
 * Edits a typed line together with its echo, and serves reads from the finished line. Reads call
 * readLine() once linePos_ reaches the end of line_; the CR LF kept there means a new line is
 * never empty, so indexing it stays in range.
 */
#include "line_editor.h"

namespace common {

LineEdit editLine(Text& line, Screen& screen, char32_t typed) {
  if (typed == U'\r' || typed == U'\n') {
    screen.carriageReturn();
    screen.lineFeed();
    line += U"\r\n";
    return LineEdit::ended;
  }
  const bool backspace = typed == 8 || typed == 127;
  if (backspace || typed == 27) {
    if (line.empty()) return LineEdit::none;
    do {
      // Backspace makes one pass, Esc repeats until the line is empty; line and echo shrink
      // together.
      line.pop_back();
      screen.eraseBack();
    } while (!backspace && !line.empty());
    return LineEdit::changed;
  }
  // Enter was handled above, so a full line can still be ended.
  if (!isPrintable(typed) || line.size() >= maxInputLineLength) return LineEdit::none;
  line.push_back(typed);
  screen.write(typed);
  return LineEdit::changed;
}

void LineInput::readLine() {
  line_.clear();
  linePos_ = 0;
  for (;;) {
    const Key key = keyboard_.nextLineKey();
    if (key.kind != Key::Kind::character) continue;
    const LineEdit edit = editLine(line_, keyboard_.echoScreen(), key.ch);
    if (edit != LineEdit::none) keyboard_.echoChanged();
    if (edit == LineEdit::ended) return;
  }
}

char32_t LineInput::readChar() {
  if (linePos_ >= line_.size()) readLine();
  return line_[linePos_++];
}

Text LineInput::readString(std::size_t capacity) {
  if (linePos_ >= line_.size()) readLine();
  Text result;
  // Stopping before the CR leaves it for skipRestOfLine(); until that runs, further calls return
  // an empty text.
  while (result.size() < capacity && linePos_ < line_.size() && line_[linePos_] != U'\r')
    result.push_back(line_[linePos_++]);
  return result;
}

void LineInput::skipRestOfLine() {
  for (;;) {
    if (linePos_ >= line_.size()) readLine();
    if (line_[linePos_++] == U'\r') {
      if (linePos_ < line_.size() && line_[linePos_] == U'\n') ++linePos_;
      return;
    }
  }
}

Text LineInput::readNumberToken() {
  for (;;) {
    if (linePos_ >= line_.size()) readLine();
    const char32_t c = line_[linePos_];
    if (c != U' ' && c != U'\r' && c != U'\n') break;
    ++linePos_;
  }
  // From "12 7" this takes "12" and leaves linePos_ on the blank.
  Text token;
  while (linePos_ < line_.size() && line_[linePos_] > U' ') token.push_back(line_[linePos_++]);
  return token;
}

}  // namespace common
