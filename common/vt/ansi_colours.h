// The eight base colours of the PC text palette as ANSI colours: blue and
// red, cyan and brown (yellow) swap places, so the table is its own
// inverse. The renderer draws by it, and the test terminals read back by it.
#pragma once

namespace common::vt {

inline constexpr int ansiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The PC attribute of a cell in ANSI colours (foreground 0-15, background
// 0-7), or -1 when a colour is the terminal's default (-1) or beyond them.
constexpr int pcAttributeOfAnsi(int foreground, int background, bool blink) {
  if (foreground < 0 || background < 0 || background > 7) return -1;
  return (foreground & 8) | ansiColour[foreground & 7] | (ansiColour[background] << 4) | (blink ? 0x80 : 0);
}

}  // namespace common::vt
