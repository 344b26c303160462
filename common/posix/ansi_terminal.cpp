#include "common/posix/ansi_terminal.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include "common/posix/terminfo.h"
#include "common/posix/write_all.h"

namespace common::posix {

AnsiTerminal::AnsiTerminal(int fd, TerminalSession& session) : AnsiTerminal(fd, session, capabilitiesOfTerm()) {}

AnsiTerminal::AnsiTerminal(int fd, TerminalSession& session, TerminalCapabilities capabilities)
    : fd_(fd), session_(session), capabilities_(capabilities) {}

void AnsiTerminal::measure() {
  winsize size{};
  if (::ioctl(fd_, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    columns_ = size.ws_col;
    rows_ = size.ws_row;
    tooSmall_ = columns_ < screenColumns || rows_ < screenRows;
  } else {
    // A terminal that does not say its size is taken as large enough, and
    // as possibly larger: nothing is erased.
    columns_ = rows_ = 0;
    tooSmall_ = false;
  }
  renderer_.setTerminal(columns_, rows_, capabilities_.backgroundColourErase);
}

void AnsiTerminal::send(const std::string& bytes) {
  // Written in pieces, so that a Ctrl-Z in the middle of a frame (the
  // terminal handed back, then taken again) leaves the rest of the old
  // frame unwritten: after the resume the whole screen is drawn anew.
  // A terminal that is gone ends the program at its next key read.
  constexpr std::size_t piece = 4096;
  const int stops = session_.stopCount();
  for (std::size_t at = 0; at < bytes.size(); at += piece) {
    if (session_.stopCount() != stops) {
      renderer_.invalidate();
      return;
    }
    writeAll(fd_, std::string_view(bytes).substr(at, piece));
  }
}

void AnsiTerminal::attach(Screen& screen) {
  screen_ = &screen;
  screen.keepScrolledRows();
  measure();
}

// The console sends the screen before it waits; a key wait itself redraws
// only what a resize or a resume asks for.
void AnsiTerminal::update() {
  if (screen_ && session_.redrawPending()) present(*screen_);
}

void AnsiTerminal::present(Screen& screen) {
  if (finished_) {
    screen.markPresented();
    return;
  }
  const bool resized = session_.takeResize();
  const bool resumed = session_.takeResume();
  if (resized || resumed) {
    measure();
    renderer_.invalidate();
    noticeShown_ = false;
  }
  if (session_.outputSuspended()) {
    renderer_.invalidate();
    screen.markPresented();
    return;
  }
  if (tooSmall_) {
    if (!noticeShown_) {
      send(vt::ScreenRenderer::sizeNotice(columns_, rows_));
      noticeShown_ = true;
      // Ctrl-Z or an ending program must not put its prompt into the notice.
      session_.setLeaveSequence("\x1b[0m\x1b[?7h\x1b[H\x1b[2J");
      leaveRow_ = -1;
    }
    renderer_.invalidate();
    screen.markPresented();
    return;
  }
  const std::string& bytes = renderer_.render(screen);
  if (!bytes.empty()) send(bytes);
  updateLeaveSequence(screen);
}

void AnsiTerminal::updateLeaveSequence(const Screen& screen) {
  const int row = screen.lastOwnRow();
  if (row == leaveRow_) return;
  leaveRow_ = row;
  session_.setLeaveSequence(vt::ScreenRenderer::endSequence(screen));
}

void AnsiTerminal::finish(Screen& screen) {
  if (finished_) return;
  present(screen);
  if (!session_.outputSuspended() && session_.inForeground()) {
    send(tooSmall_ ? vt::ScreenRenderer::plainEnd(screen) : vt::ScreenRenderer::endSequence(screen));
  }
  finished_ = true;
  session_.setLeaveSequence({});
  session_.restore();
}

}  // namespace common::posix
