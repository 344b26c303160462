// The whole of a program's main: read the command line; without operands
// build the console of the process and run the program's dialog on it,
// with operands run the program's command-line mode on standard output.
// In a web page the console is the page's; with operands from the page the
// command-line mode writes to the module's standard output and files.
#pragma once

#include "common/arguments.h"
#include "common/chart/chart_option.h"
#include "common/command_line.h"
#include "common/text_writer.h"
#ifdef __EMSCRIPTEN__
#include <cstdio>

#include "common/web/web_console.h"
#else
#include <unistd.h>

#include "common/posix/file_sink.h"
#include "common/posix/write_all.h"
#include "common/system_console.h"
#endif

namespace common {

#ifdef __EMSCRIPTEN__
// Standard output of a page's command-line run, which the page reads.
class StandardOutputSink : public ByteSink {
 public:
  void write(std::string_view bytes) override { std::fwrite(bytes.data(), 1, bytes.size(), stdout); }
};
#endif

// Standard error: the messages of the command line and of a runtime error
// stop. A failed write is dropped; there is nowhere left to tell of it.
class StandardErrorSink : public ByteSink {
 public:
  void write(std::string_view bytes) override {
#ifdef __EMSCRIPTEN__
    std::fwrite(bytes.data(), 1, bytes.size(), stderr);
#else
    posix::writeAll(STDERR_FILENO, bytes);
#endif
  }
};

// Writes the answer to --help or --version to standard output. Returns
// `code`, or, when the answer could not be written, the operating system's
// error number (with a line on standard error unless the reader went away).
int writeArgumentAnswer(std::string_view answer, int code);

template <typename Program>
int programMain(int argc, const char* const* argv, const CommandLineDefinition& definition) {
  StandardErrorSink standardError;
  TextWriter err(standardError);
  TextWriter answer;
  const ParsedArguments parsed = parseArguments(argc, argv, definition, answer, err);
#ifdef __EMSCRIPTEN__
  int code = 0;
  if (parsed.exitCode) {
    std::fwrite(answer.text().data(), 1, answer.text().size(), stdout);
    std::fflush(stdout);
    code = *parsed.exitCode;
  } else if (parsed.arguments.commandLineMode()) {
    // Operands from the page: the command-line mode, its chart files in the
    // module's file system for the page to read.
    StandardOutputSink out;
    CommandLineConsole commandLine(out, err, csvDialect(parsed.arguments),
                                   !chart::chartReplacesOutput(parsed.arguments));
    Program program(commandLine.console());
    code = program.runCommandLine(parsed.arguments, commandLine, err);
    std::fflush(stdout);
  } else {
    WebConsole web;
    Program program(web.console());
    if constexpr (requires { program.takeDialogOptions(parsed.arguments); })
      program.takeDialogOptions(parsed.arguments);
    code = program.run();
  }
  WebConsole::programEnded(code);
  return code;
#else
  if (parsed.exitCode) return writeArgumentAnswer(answer.text(), *parsed.exitCode);
  const Arguments& arguments = parsed.arguments;
  if (arguments.commandLineMode()) {
    posix::FileSink out(STDOUT_FILENO);
    CommandLineConsole commandLine(out, err, csvDialect(arguments), !chart::chartReplacesOutput(arguments));
    Program program(commandLine.console());
    return program.runCommandLine(arguments, commandLine, err);
  }
  SystemConsole system;
  Program program(system.console());
  if constexpr (requires { program.takeDialogOptions(arguments); }) program.takeDialogOptions(arguments);
  return system.complete(program.run());
#endif
}

}  // namespace common
