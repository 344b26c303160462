// What the terminal named by TERM can do, from its compiled terminfo entry.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace common::posix {

// What a terminal does beyond the sequences the renderer sends to every
// VT100-style terminal.
struct TerminalCapabilities {
  // It erases (clearing, erasing to the end of a line, rows scrolled in) in
  // the current background colour: the entry's `bce` flag.
  bool backgroundColourErase = false;
  // It moves the cursor to a row and column (the entry's `cup`): without
  // it (a dumb terminal) the screen cannot be drawn.
  bool cursorAddressing = true;
};

// The capabilities of the terminal named by TERM, from its entry (only a
// regular file of a bounded size is read). When no entry is found, the
// families whose entries have `bce` (xterm, rxvt, the Linux console) erase
// in the background colour, "dumb" has no cursor addressing, and every
// other terminal is taken to have it.
TerminalCapabilities terminalCapabilities(std::string_view term);
// The same for the variable TERM of the environment (unset: none known).
TerminalCapabilities capabilitiesOfTerm();

// The capabilities a compiled entry's bytes give; nothing for bytes that
// are no entry.
std::optional<TerminalCapabilities> capabilitiesOfEntry(std::string_view entry);

// The places an entry is looked for, in order: $TERMINFO, ~/.terminfo,
// $TERMINFO_DIRS (an empty member is the system's place), then the
// system's places.
std::vector<std::string> terminfoDirectories();

}  // namespace common::posix
