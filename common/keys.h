// Keys as the programs read them, and the sources they come from.
#pragma once

#include <cstdint>

namespace common {

// PC scan codes of the keys without a character code.
namespace scan {
constexpr std::uint8_t shiftTab = 15, f1 = 59, f2 = 60, f3 = 61, f4 = 62, f5 = 63, f6 = 64, f7 = 65, f8 = 66, f9 = 67,
                       f10 = 68, home = 71, up = 72, pageUp = 73, left = 75, right = 77, end = 79, down = 80,
                       pageDown = 81, insert = 82, del = 83, f11 = 133, f12 = 134;
}

struct Key {
  enum class Kind : std::uint8_t {
    character,  // ch holds the character (Enter #13, Backspace #8, Esc #27)
    extended,   // no character code: scanCode holds the PC scan code
    breakKey,   // Ctrl-Break (Ctrl-C)
    endOfInput  // the input has ended: no key will ever come
  };
  Kind kind = Kind::character;
  char32_t ch = 0;
  std::uint8_t scanCode = 0;

  static Key character(char32_t c) { return {Kind::character, c, 0}; }
  static Key extended(std::uint8_t code) { return {Kind::extended, 0, code}; }
  static Key breakKey() { return {Kind::breakKey, 0, 0}; }
  static Key endOfInput() { return {Kind::endOfInput, 0, 0}; }
};

class KeySource {
 public:
  virtual ~KeySource() = default;
  // Waits for the next key.
  virtual Key next() = 0;
  // A Ctrl-Break recorded while the program was not reading keys.
  virtual bool breakPending() { return false; }
  // The keys are the lines of a text (a pipe or a file), not typed keys:
  // a single-key wait takes a whole line.
  virtual bool keysComeInLines() const { return false; }
  // A key is there already (typed ahead, or the next line of a file):
  // reading it will not wait, so the screen need not be sent before.
  virtual bool keyTypedAhead() { return false; }
};

}  // namespace common
