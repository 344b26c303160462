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

#include "common/posix/terminal_keys.h"
#include "common/posix/terminal_session.h"
#include "common/posix/terminfo.h"
#include "common/terminal.h"
#include "common/vt/screen_renderer.h"

namespace common::posix {

class AnsiTerminal : public Terminal, public TerminalKeys::Display {
 public:
  // Erases in the background colour when the terminal named by TERM does.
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

 private:
  void measure();
  void send(const std::string& bytes);
  // What the session writes when the program stops or ends without its
  // finish: the end sequence of the screen as sent, set anew only when the
  // program's last row changes.
  void updateLeaveSequence(const Screen& screen);

  int fd_;
  TerminalSession& session_;
  Screen* screen_ = nullptr;
  vt::ScreenRenderer renderer_;
  TerminalCapabilities capabilities_;
  bool tooSmall_ = false;
  bool noticeShown_ = false;
  bool finished_ = false;
  int columns_ = 0;
  int rows_ = 0;
  // The program's last row in the leave sequence last set (-1: the
  // notice's, or none).
  int leaveRow_ = -1;
};

}  // namespace common::posix
