// Keys from a file descriptor: a terminal in raw mode, or a byte stream
// (a pipe or a file) when standard input is not a terminal. Waits without
// busy looping, wakes for Ctrl-C and for the terminal's own signals, and
// gives up a lone Esc after a short timeout.
#pragma once

#include "common/keys.h"
#include "common/posix/key_decoder.h"
#include "common/posix/terminal_session.h"

namespace common::posix {

class TerminalKeys : public KeySource {
 public:
  // What the screen does while a key read waits: redraw after a resize or
  // a resume, and hold keys back while the terminal cannot show the screen.
  class Display {
   public:
    virtual ~Display() = default;
    virtual void update() = 0;
    virtual bool acceptingKeys() const = 0;
  };

  // How long an Esc waits for the rest of a sequence before it counts alone.
  static constexpr int escapeTimeoutMs = 100;

  TerminalKeys(int fd, KeyDecoder::LineEnds lineEnds, TerminalSession& session)
      : fd_(fd), decoder_(lineEnds), session_(session), inLines_(lineEnds == KeyDecoder::LineEnds::stream) {}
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
  int fd_;
  KeyDecoder decoder_;
  TerminalSession& session_;
  Display* display_ = nullptr;
  bool inLines_;
  bool ended_ = false;
};

}  // namespace common::posix
