// The whole of a program's main: answer --help and --version (or refuse an
// argument), otherwise build the console of the process and run the program
// on it.
#pragma once

#include <iostream>
#include <sstream>

#include "common/arguments.h"
#include "common/system_console.h"

namespace common {

// Writes the answer to --help or --version to standard output. Returns
// `code`, or, when the answer could not be written, the operating system's
// error number (with a line on standard error unless the reader went away).
int writeArgumentAnswer(std::string_view answer, int code);

template <typename Program>
int programMain(int argc, const char* const* argv, const ProgramInfo& info) {
  std::ostringstream answer;
  if (const auto code = handleArguments(argc, argv, info, answer, std::cerr))
    return writeArgumentAnswer(answer.str(), *code);
  SystemConsole system;
  Program program(system.console());
  return program.run();
}

}  // namespace common
