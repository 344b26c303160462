// Keys from a file descriptor: a terminal in raw mode, or a byte stream
// (a pipe or a file) when standard input is not a terminal. Waits without
// busy looping and wakes for Ctrl-C and for the terminal's own signals; the
// key reader gives up a lone Esc after its short timeout.
#pragma once

#include <string>

#include "common/keys.h"
#include "common/posix/terminal_session.h"
#include "common/vt/key_reader.h"

namespace common::posix {

class TerminalKeys : public KeySource, private vt::KeyReader::Input {
 public:
  // What the screen does while a key read waits: redraw after a resize or
  // a resume, and hold keys back while the terminal cannot show the screen.
  class Display {
   public:
    virtual ~Display() = default;
    virtual void update() = 0;
    virtual bool acceptingKeys() const = 0;
  };

  TerminalKeys(int fd, vt::KeyDecoder::LineEnds lineEnds, TerminalSession& session)
      : fd_(fd), session_(session), reader_(*this, lineEnds), inLines_(lineEnds == vt::KeyDecoder::LineEnds::stream) {}
  void setDisplay(Display* display) { display_ = display; }

  Key next() override;
  // A signal that asks the program to end is taken up here too, as a
  // Ctrl-C is: it ends the run (TerminalSession::checkEnd).
  bool breakPending() override {
    session_.checkEnd();
    return session_.takeBreak();
  }
  bool keysComeInLines() const override { return inLines_; }
  bool keyTypedAhead() override;

 private:
  // Bytes from the descriptor; a signal (the session's wake pipe)
  // interrupts the wait.
  Outcome wait(int timeoutMs, std::string& bytes) override;

  int fd_;
  TerminalSession& session_;
  vt::KeyReader reader_;
  Display* display_ = nullptr;
  bool inLines_;
};

}  // namespace common::posix
