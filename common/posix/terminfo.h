// What the terminal named by TERM can do, from its compiled terminfo entry.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace common::posix {

// Whether the terminal erases (clearing, erasing to the end of a line, rows
// scrolled in) in the current background colour: the entry's `bce` flag.
// When no entry is found, the families whose entries have the flag (xterm,
// rxvt, the Linux console) do; anything else is taken to lack it.
bool erasesInBackgroundColour(std::string_view term);

// The `bce` flag of a compiled entry's bytes; nothing for bytes that are no
// entry.
std::optional<bool> backgroundColourEraseFlag(std::string_view entry);

// The places an entry is looked for, in order: $TERMINFO, ~/.terminfo,
// $TERMINFO_DIRS (an empty member is the system's place), then the
// system's places.
std::vector<std::string> terminfoDirectories();

}  // namespace common::posix
