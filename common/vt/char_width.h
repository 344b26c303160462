// How many terminal cells a character takes. The screen grid needs exactly
// one per cell: a character that takes none (combining marks, format
// characters) or two (East Asian wide forms, most emoji) is drawn as a
// replacement, so that it cannot shift the rest of the row.
#pragma once

namespace common::vt {

// 1 for an ordinary character, 0 or 2 for zero-width and wide ones, -1 for
// control and unassigned characters.
int cellWidth(char32_t ch);

// What to draw for a cell: the character itself when it takes one cell,
// otherwise '?'. Printable ASCII, most of every screen, without a call.
inline char32_t drawnCharacter(char32_t ch) {
  if (ch >= 0x20 && ch < 0x7F) return ch;
  return cellWidth(ch) == 1 ? ch : U'?';
}

}  // namespace common::vt
