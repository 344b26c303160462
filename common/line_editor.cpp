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
      line.pop_back();
      screen.eraseBack();
    } while (!backspace && !line.empty());
    return LineEdit::changed;
  }
  if (!isPrintable(typed) || line.size() >= maxInputLineLength) return LineEdit::none;
  line.push_back(typed);
  screen.write(typed);
  return LineEdit::changed;
}

}  // namespace common
