// The editing of the line input: each typed character changes the line
// typed so far and its echo on the screen.
#pragma once

#include <cstddef>

#include "screen.h"
#include "text.h"

namespace common {

// The longest input line, not counting its CR LF.
inline constexpr std::size_t maxInputLineLength = 126;

enum class LineEdit {
  none,     // nothing changed
  changed,  // the line and its echo changed
  ended     // Enter: the line ends with CR LF and the cursor is on the next row
};

// Applies one typed character to `line` and its echo at the screen's
// cursor: a printable character is appended and shown (ignored once the
// line holds maxInputLineLength characters); Backspace or DEL removes the
// last one, Esc all of them; Enter (CR or LF) writes a line break and ends
// the line; other control characters are ignored.
LineEdit editLine(Text& line, Screen& screen, char32_t typed);

}  // namespace common
