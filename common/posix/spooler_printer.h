// The printer "PRN" as the system's print spooler: each job starts `lp`,
// found on PATH and run without a shell and without arguments, in a process
// group of its own (keys typed at the terminal reach only the program), and
// writes the report to its standard input. Handing the job over ends that
// input and waits for lp: the job counts as printed only when lp has read
// all of it and exits with 0. What lp writes to its standard error is kept
// and becomes the reason of a failure. An lp that has gone away shows as a
// failed write because the terminal session ignores SIGPIPE.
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
  // the print counts as failed; lp is then left running.
  static constexpr std::chrono::seconds answerBound{30};

  // With a session, a Ctrl-C ends every wait for lp.
  explicit SpoolerPrinter(std::string command = "lp", TerminalSession* session = nullptr)
      : command_(std::move(command)), session_(session) {}
  // Raises the runtime error stop with the system's error number when lp
  // cannot be started (2 when it is not on PATH).
  std::unique_ptr<PrintJob> open() override;

 private:
  std::string command_;
  TerminalSession* session_;
};

}  // namespace common::posix
