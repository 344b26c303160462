// The console of a command-line run: no dialog and no screen; the report
// goes to standard output as plain text with LF line ends and without page
// breaks, or the program's rows go there as CSV. A failed write ends the
// run with the runtime error stop, whose line goes to standard error.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/arguments.h"
#include "common/byte_sink.h"
#include "common/console.h"

namespace common {

// A printer stand-in: each job writes the report to the sink, CR LF turned
// into LF.
class PlainTextPrinter : public Printer {
 public:
  explicit PlainTextPrinter(ByteSink& sink) : sink_(sink) {}
  std::unique_ptr<PrintJob> open() override;

 private:
  ByteSink& sink_;
};

// A printer stand-in that drops the report (the CSV modes write rows
// instead).
class DiscardingPrinter : public Printer {
 public:
  std::unique_ptr<PrintJob> open() override;
  bool discards() const override { return true; }
};

// RFC 4180 CSV: a header row, then records, each ended by CR LF. `german`
// separates by ";" and writes a decimal comma, as German spreadsheets
// expect.
class CsvWriter {
 public:
  enum class Dialect : std::uint8_t { standard, german };
  CsvWriter(ByteSink& sink, Dialect dialect) : sink_(sink), dialect_(dialect) {}

  // A record of names (the header) or of whole numbers.
  void row(std::initializer_list<std::string_view> names);
  // One record: the whole number `key`, then each value with 10
  // significant digits.
  void row(std::int64_t key, std::initializer_list<Extended> values);
#if !STATS_HARDWARE_EXTENDED
  // Where long double is wider than the extended real: values of the 6-byte
  // real, exact in the extended real.
  void row(std::int64_t key, std::initializer_list<long double> values);
#endif
  void row(std::int64_t key, std::int64_t value);

  char separator() const { return dialect_ == Dialect::german ? ';' : ','; }
  char decimalMark() const { return dialect_ == Dialect::german ? ',' : '.'; }

 private:
  void endRow();
  ByteSink& sink_;
  Dialect dialect_;
  std::string record_;
};

// A real with exactly `significant` significant digits: fixed notation for
// magnitudes from 1E-4 to below 10^significant, otherwise one digit before
// the mark and an exponent ("1.234567890E-615").
std::string significantDigits(Extended value, int significant, char decimalMark);

// The option --csv[=de] of each program, with its line of --help.
inline constexpr std::array<std::string_view, 1> csvDialectNames{"de"};
constexpr OptionDefinition csvOption(std::string_view help) {
  return {"csv", OptionDefinition::Value::optional, OptionDefinition::Kind::choice, "de", help, false, csvDialectNames};
}

// The dialect asked for by --csv (standard) or --csv=de (german); empty
// without --csv.
std::optional<CsvWriter::Dialect> csvDialect(const Arguments& arguments);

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
  // `csv`: the report is dropped and the program writes its rows through
  // csv(). Without `reportShown` the report is dropped too (something else
  // takes its place on `out`). Messages of a runtime error stop go to `err`.
  CommandLineConsole(ByteSink& out, TextWriter& err, std::optional<CsvWriter::Dialect> csv, bool reportShown = true);
  CommandLineConsole(const CommandLineConsole&) = delete;
  CommandLineConsole& operator=(const CommandLineConsole&) = delete;
  ~CommandLineConsole();

  Console& console() { return *console_; }
  // The CSV rows; only with a dialect.
  CsvWriter* csv() { return csv_ ? &*csv_ : nullptr; }
  ByteSink& out() { return out_; }

  // Runs the body as a whole program ending with exit code 0, the output
  // written out at its end; a failed write gives the runtime error stop.
  int run(const std::function<void()>& body);

 private:
  class QuietTerminal;
  class NoKeys;
  ByteSink& out_;
  std::unique_ptr<QuietTerminal> terminal_;
  std::unique_ptr<NoKeys> keys_;
  std::unique_ptr<Printer> printer_;
  std::optional<CsvWriter> csv_;
  std::unique_ptr<Console> console_;
};

}  // namespace common
