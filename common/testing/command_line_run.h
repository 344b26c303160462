// A program's command line run in the test process: the arguments parsed
// by the program's table, its command-line mode on a captured output.
#pragma once

#include <string>
#include <vector>

#include "common/arguments.h"
#include "common/chart/chart_option.h"
#include "common/command_line.h"
#include "common/text_writer.h"

namespace common::testing {

struct CommandLineResult {
  int code = 0;
  std::string out, err;
};

// `args` without the program name. Parsing answers and refusals end the
// run there, as in the program's main.
template <typename Program>
CommandLineResult runCommandLine(const CommandLineDefinition& definition, std::vector<const char*> args) {
  args.insert(args.begin(), "program");
  TextWriter helpOut, err;
  CommandLineResult result;
  const ParsedArguments parsed = parseArguments(static_cast<int>(args.size()), args.data(), definition, helpOut, err);
  if (parsed.exitCode) {
    result.code = *parsed.exitCode;
    result.out = helpOut.text();
  } else {
    StringSink out;
    CommandLineConsole commandLine(out, err, csvDialect(parsed.arguments),
                                   !chart::chartReplacesOutput(parsed.arguments));
    Program program(commandLine.console());
    result.code = program.runCommandLine(parsed.arguments, commandLine, err);
    result.out = out.text;
  }
  result.err = err.text();
  return result;
}

}  // namespace common::testing
