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
};

// The capabilities of the terminal named by TERM, from its entry. When no
// entry is found, the families whose entries have `bce` (xterm, rxvt, the
// Linux console) erase in the background colour; nothing else is assumed.
TerminalCapabilities terminalCapabilities(std::string_view term);

// The capabilities a compiled entry's bytes give; nothing for bytes that
// are no entry.
std::optional<TerminalCapabilities> capabilitiesOfEntry(std::string_view entry);

// The places an entry is looked for, in order: $TERMINFO, ~/.terminfo,
// $TERMINFO_DIRS (an empty member is the system's place), then the
// system's places.
std::vector<std::string> terminfoDirectories();

}  // namespace common::posix
