// The printer "PRN" as the system's print spooler. A job gathers the whole
// report in memory; handing it over starts `lp`, found on PATH and run
// without a shell and without arguments, in a process group of its own
// (keys typed at the terminal reach only the program), and writes the
// report to its standard input at once, through a pipe large enough to take
// a whole report in one write. So lp's connection to the print server lives
// only for the hand-over, never across the waits for a key at the page
// breaks, however long they are. The job counts as printed only when lp
// has read all of it and exits with 0. What lp writes to its standard error
// is kept and becomes the reason of a failure. An lp that has gone away
// shows as a failed write because the terminal session ignores SIGPIPE.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "common/printer.h"

namespace common::posix {

class TerminalSession;

class SpoolerPrinter : public Printer {
 public:
  // How long lp may take to read what it is sent or to finish a job before
  // the print counts as failed.
  static constexpr std::chrono::milliseconds answerBound{30000};

  // With a session, a Ctrl-C ends every wait for lp.
  explicit SpoolerPrinter(std::string command = "lp", TerminalSession* session = nullptr,
                          std::chrono::milliseconds bound = answerBound)
      : command_(std::move(command)), session_(session), bound_(bound) {}
  // Raises the runtime error stop with the system's error number when lp
  // cannot be found or run (2 when it is not on PATH), before anything is
  // printed.
  std::unique_ptr<PrintJob> open() override;

 private:
  std::string command_;
  TerminalSession* session_;
  std::chrono::milliseconds bound_;
};

}  // namespace common::posix
