// Text that came from outside the program (operands, option values, file
// names, another program's messages) as a message shows it: every control
// character made visible, so that nothing in it can move the cursor, clear
// the screen or retitle a terminal.
#pragma once

#include <string>
#include <string_view>

namespace common {

// `utf8` with its control characters in caret notation, as `cat -v` shows
// them: a C0 control as ^ and the letter 64 above it (ESC as ^[, tab as
// ^I), DEL as ^?, a C1 control (U+0080 to U+009F) as M- and the caret form
// of the C0 control 128 below it (CSI as M-^[). A byte that is no part of
// valid UTF-8 shows as M- and the form of the byte 128 below it. Every
// other character stays as it is; with keepLineEnds, LF does too.
std::string visibleText(std::string_view utf8, bool keepLineEnds = false);

}  // namespace common
