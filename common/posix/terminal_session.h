// The process's hold on its terminal: raw keyboard mode and the signal
// handlers that keep the terminal in order on every way out.
//
// Signal handlers can reach only static state, so this is process-wide:
// one session at a time. It owns the terminal modes (raw while the program
// runs, the original ones back on a normal end, on Ctrl-Z and on SIGTERM,
// SIGHUP, SIGQUIT and SIGABRT) and turns the asynchronous signals into
// requests that the program takes up when it is ready: Ctrl-C (SIGINT), a
// resized window (SIGWINCH) and a resumed process (SIGCONT). A self-pipe
// becomes readable with each of them, so that a waiting key read wakes.
#pragma once

#include <sys/types.h>

#include <string_view>

namespace common::posix {

class TerminalSession {
 public:
  // Raw mode for `inputFd` when it is a terminal. `outputFd` is where the
  // handlers write the leave sequence (see setLeaveSequence).
  TerminalSession(int inputFd, int outputFd);
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  bool inputIsTerminal() const;
  bool outputIsTerminal() const;

  // The program ends: writes the leave sequence, discards terminal input
  // that was not read, and puts the original terminal modes back.
  // Idempotent; the destructor does it too.
  void restore();
  // The process is in the terminal's foreground process group: the only
  // one that may write to it at the end.
  bool inForeground() const;

  // Readable when a signal has arrived.
  int wakeFd() const;
  void drainWake();

  // From now on the first SIGTERM, SIGHUP or SIGQUIT is a request to end,
  // like Ctrl-C: the program takes it up at its next screen output or key
  // read (checkEnd), ends its run as after Ctrl-C (the print job handed
  // over, the screen into the record) and then ends by the signal
  // (endIfSignalled). A second such signal, or the deadline passed without
  // that end, ends the process at once, as without this call. The default
  // deadline is longer than the printer's bound for lp.
  void endSignalsInOrder(unsigned deadlineSeconds = 40);
  // Throws ProgramExit with 128 + the signal once a signal asked the
  // program to end.
  void checkEnd() const;
  // Restores the terminal and ends the process by the signal that asked
  // it to end, if one did; returns otherwise.
  void endIfSignalled();

  // Requests recorded by the handlers; each take clears its request.
  bool takeBreak();
  bool takeResize();
  bool takeResume();
  // A resize or a resume waits to be taken: the screen must be drawn anew.
  bool redrawPending() const;
  // Stopped with Ctrl-Z and not yet back in the foreground: nothing may be
  // drawn.
  bool outputSuspended() const;
  // How often the program was stopped with Ctrl-Z: a change while a frame
  // is written means the terminal was handed back in between.
  int stopCount() const;

  // The bytes that leave the terminal usable when the process stops or
  // ends without its normal finish (attributes reset, cursor below the
  // program's rows). Empty once the program has handed the terminal back.
  void setLeaveSequence(std::string_view bytes);
};

}  // namespace common::posix
