// The whole of a program's main: answer --help and --version (or refuse an
// argument), otherwise build the console of the process and run the program
// on it.
#pragma once

#include <iostream>

#include "common/arguments.h"
#include "common/system_console.h"

namespace common {

template <typename Program>
int programMain(int argc, const char* const* argv, const ProgramInfo& info) {
  if (const auto code = handleArguments(argc, argv, info, std::cout, std::cerr)) return *code;
  SystemConsole system;
  Program program(system.console());
  return program.run();
}

}  // namespace common
