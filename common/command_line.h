// The console of a command-line run: no dialog and no screen; the report
// goes to standard output as plain text with LF line ends and without page
// breaks (through a channel bound to the output), or the program's rows go
// there as CSV. A failed write ends the run with the runtime error stop,
// whose line goes to standard error.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/arguments.h"
#include "common/byte_sink.h"
#include "common/console.h"
#include "common/csv_writer.h"

namespace common {

// Writes "binomtab: N muß eine ganze Zahl von 1 bis 65534 sein, nicht "0"."
// to `err` and gives the exit code 2.
int refuseOperand(TextWriter& err, std::string_view program, std::string_view operand, std::string_view allowed,
                  std::string_view given);

// Reads the operands of a command line one after the other, as the dialog
// reads typed numbers. The first one refused gets its message on `err`;
// after it every read gives nothing.
class OperandReader {
 public:
  OperandReader(const CommandLineDefinition& definition, const Arguments& arguments, TextWriter& err)
      : definition_(definition), arguments_(arguments), err_(err) {}
  // The next operand as a whole number from `smallest` to `largest`.
  std::optional<std::int32_t> integer(std::int32_t smallest, std::int32_t largest);
  // The next operand as a real that `accepts` takes; `allowed` names them.
  std::optional<Extended> real(std::string_view allowed, bool (*accepts)(Extended));

 private:
  std::string_view next();
  void refuse(std::string_view allowed);
  const CommandLineDefinition& definition_;
  const Arguments& arguments_;
  TextWriter& err_;
  std::size_t index_ = 0;
  bool refused_ = false;
};

class CommandLineConsole {
 public:
  // `csv`: the program writes its rows through csv() instead of its
  // report. Without `reportShown` there is no report either (something else
  // takes its place on `out`). Messages of a runtime error stop go to `err`.
  CommandLineConsole(ByteSink& out, TextWriter& err, std::optional<CsvWriter::Dialect> csv, bool reportShown = true);
  CommandLineConsole(const CommandLineConsole&) = delete;
  CommandLineConsole& operator=(const CommandLineConsole&) = delete;
  ~CommandLineConsole();

  Console& console() { return *console_; }
  // The CSV rows; only with a dialect.
  CsvWriter* csv() { return csv_ ? &*csv_ : nullptr; }
  // True when the program writes its report (as text on out()).
  bool reportShown() const { return reportShown_; }
  ByteSink& out() { return out_; }

  // Runs the body as a whole program ending with exit code 0, the output
  // written out at its end; a failed write gives the runtime error stop.
  int run(const std::function<void()>& body);

 private:
  class QuietTerminal;
  class NoKeys;
  class NoPrinter;
  ByteSink& out_;
  bool reportShown_;
  std::unique_ptr<QuietTerminal> terminal_;
  std::unique_ptr<NoKeys> keys_;
  std::unique_ptr<Printer> printer_;
  std::optional<CsvWriter> csv_;
  std::unique_ptr<Console> console_;
};

}  // namespace common
