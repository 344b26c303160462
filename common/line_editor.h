// The line input: the editing of a typed line (each character changes the
// line typed so far and its echo on the screen), and the reading of the
// input line (characters, texts, number tokens, the rest of the line, the
// number entries asked for again in place).
#pragma once

#include <cstddef>

#include "keys.h"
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

// The input line, the last line typed with its CR LF, and its read
// position. A read that needs a character when the line is used up first
// reads a new line.
class LineInput {
 public:
  // Where the line input meets the console.
  class Keyboard {
   public:
    // The next key of a line: the console has sent its screen and handled
    // Ctrl-Break and the end of the input.
    virtual Key nextLineKey() = 0;
    // The screen that echoes the line, and the end of each change of it.
    virtual Screen& echoScreen() = 0;
    virtual void echoChanged() = 0;
    // The cursor to (x, y) and the row cleared from there.
    virtual void clearEntry(int x, int y) = 0;

   protected:
    ~Keyboard() = default;
  };

  explicit LineInput(Keyboard& keyboard) : keyboard_(keyboard) {}

  // The next character, the CR and LF that end the line included.
  char32_t readChar();
  // Characters up to the CR (not consumed) or up to `capacity` of them.
  Text readString(std::size_t capacity);
  // Discards up to and including the next CR and an LF right after it.
  void skipRestOfLine();
  // Skips blanks and line ends (reading further lines), then takes the
  // token up to the next blank or control character (not consumed).
  Text readNumberToken();

  // A number entry asked for again in place until it is accepted: each try
  // moves the cursor back to where the entry began and clears the row from
  // there; the rest of each entry's line is discarded.
  template <typename Read, typename Accept>
  auto readInPlace(Read read, Accept accept) {
    const Screen& screen = keyboard_.echoScreen();
    const int x = screen.whereX();
    const int y = screen.whereY();
    for (;;) {
      keyboard_.clearEntry(x, y);
      const auto value = read();
      skipRestOfLine();
      if (accept(value)) return value;
    }
  }

 private:
  void readLine();

  Keyboard& keyboard_;
  Text line_;
  std::size_t linePos_ = 0;
};

}  // namespace common
