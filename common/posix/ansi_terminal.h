// The screen on a real terminal: the renderer's bytes written with one
// write() per flush, redrawn in full after a resize or a resume.
//
// A terminal smaller than 80 x 25 cannot show the screen without losing
// rows or wrapping them, and the programs' prompts sit in rows 24 and 25.
// So while it is too small the terminal shows a German notice asking for a
// larger window, nothing of the screen is drawn and key reads wait (Ctrl-C
// still ends the program); as soon as the window is large enough the whole
// screen is drawn and the program goes on. A program that ends meanwhile
// leaves its rows as plain lines, which the terminal wraps as it can.
#pragma once

#include <string>

#include "common/posix/screen_renderer.h"
#include "common/posix/terminal_keys.h"
#include "common/posix/terminal_session.h"
#include "common/posix/terminfo.h"
#include "common/terminal.h"

namespace common::posix {

class AnsiTerminal : public Terminal, public TerminalKeys::Display {
 public:
  // Erases in the background colour and sets tab stops when the terminal
  // named by TERM does.
  AnsiTerminal(int fd, TerminalSession& session);
  // A terminal with these capabilities.
  AnsiTerminal(int fd, TerminalSession& session, TerminalCapabilities capabilities);

  // Takes the screen over. The first present clears the terminal and draws
  // the model, so that the program's first screen is drawn once.
  void attach(Screen& screen);
  void present(Screen& screen) override;
  void finish(Screen& screen) override;

  void update() override;
  bool acceptingKeys() const override { return !tooSmall_; }
  // The program's stops, used where the terminal takes them and is exactly
  // 80 columns wide; its own stops (one every 8 columns) come back on every
  // way out: the end, Ctrl-Z, a signal that ends the program, a window
  // that becomes too small or wider.
  void setTabStops(const TabStops& stops) override { renderer_.setTabStops(stops); }

 private:
  void measure();
  void send(const std::string& bytes);
  // What the session writes when the program stops or ends without its
  // finish: the renderer's tab stops reset, then the end sequence.
  void updateLeaveSequence(const Screen& screen);

  int fd_;
  TerminalSession& session_;
  Screen* screen_ = nullptr;
  ScreenRenderer renderer_;
  TerminalCapabilities capabilities_;
  bool tooSmall_ = false;
  bool noticeShown_ = false;
  bool finished_ = false;
  int columns_ = 0;
  int rows_ = 0;
  // The leave sequence last set (empty: the notice's, or none).
  std::string leave_;
};

}  // namespace common::posix
