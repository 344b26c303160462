// The console of a real process: keys from standard input, the screen on
// standard output (a terminal, or a plain-text record when it is not one),
// the printer through the system's spooler. The terminal is restored on
// every way out.
#pragma once

#include <memory>
#include <string_view>

#include "common/console.h"

namespace common::posix {

class SystemConsole {
 public:
  SystemConsole();
  // Restores the terminal, whatever way the program ended.
  ~SystemConsole();
  SystemConsole(const SystemConsole&) = delete;
  SystemConsole& operator=(const SystemConsole&) = delete;

  Console& console();

  // The program has ended with `code`: hands the terminal back and writes
  // what was held for the end (the record of a run recorded through a pipe
  // while it was drawn on the terminal). Returns the exit code, or the
  // operating system's error number when that record could not be written.
  // After a SIGTERM, SIGHUP or SIGQUIT it ends the process by that signal
  // instead of returning.
  int complete(int code);

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

// Writes the answer to --help or --version to standard output. Returns
// `code`, or, when the answer could not be written, the operating system's
// error number (with a line on standard error unless the reader went away).
int writeArgumentAnswer(std::string_view answer, int code);

}  // namespace common::posix
