#include "common/command_line.h"

#include <cmath>
#include <cstdlib>

#include "common/number_syntax.h"
#include "common/visible_text.h"

namespace common {
namespace {

class PlainTextJob : public PrintJob {
 public:
  explicit PlainTextJob(ByteSink& sink) : sink_(sink) {}
  bool write(std::string_view utf8) override {
    buffer_.clear();
    for (char c : utf8) {
      if (carriageReturnHeld_ && c != '\n') buffer_.push_back('\r');
      carriageReturnHeld_ = c == '\r';
      if (!carriageReturnHeld_) buffer_.push_back(c);
    }
    sink_.write(buffer_);
    return true;
  }
  bool close() override {
    if (carriageReturnHeld_) sink_.write("\r");
    carriageReturnHeld_ = false;
    sink_.flush();
    return true;
  }

 private:
  ByteSink& sink_;
  std::string buffer_;
  // A CR at the end of one write: its LF may open the next.
  bool carriageReturnHeld_ = false;
};

class DiscardingJob : public PrintJob {
 public:
  bool write(std::string_view) override { return true; }
  bool close() override { return true; }
};

// Operands read with the grammar of the dialog's number entry; empty for a
// malformed one (or a real beyond the range).
std::optional<std::int32_t> integerOperand(std::string_view arg) { return parseInteger(fromUtf8(arg)); }

std::optional<Extended> realOperand(std::string_view arg) {
  const Text token = fromUtf8(arg);
  if (!isRealSyntax(token)) return std::nullopt;
  const Extended value = realValue(token);
  if (!isFiniteReal(value)) return std::nullopt;
  return value;
}

}  // namespace

std::unique_ptr<PrintJob> PlainTextPrinter::open() { return std::make_unique<PlainTextJob>(sink_); }

std::unique_ptr<PrintJob> DiscardingPrinter::open() { return std::make_unique<DiscardingJob>(); }

std::string significantDigits(Extended value, int significant, char decimalMark) {
  const DecimalDigits d = decimalDigits(value, significant);
  std::string digits = d.digits;
  digits.resize(static_cast<std::size_t>(significant), '0');
  // The power of ten of the first digit.
  const int power = value == 0 ? 0 : d.exponent10 - 1;
  std::string out = d.negative ? "-" : "";
  if (power >= -4 && power < significant) {
    if (power < 0) {
      out += '0';
      out += decimalMark;
      out.append(static_cast<std::size_t>(-power - 1), '0');
      out += digits;
    } else {
      out.append(digits, 0, static_cast<std::size_t>(power) + 1);
      if (power + 1 < significant) {
        out += decimalMark;
        out.append(digits, static_cast<std::size_t>(power) + 1, std::string::npos);
      }
    }
    return out;
  }
  out += digits[0];
  if (significant > 1) {
    out += decimalMark;
    out.append(digits, 1, std::string::npos);
  }
  out += power < 0 ? "E-" : "E+";
  const int magnitude = power < 0 ? -power : power;
  if (magnitude < 10) out += '0';
  out += std::to_string(magnitude);
  return out;
}

void CsvWriter::row(std::initializer_list<std::string_view> names) {
  for (std::string_view name : names) {
    if (!record_.empty()) record_ += separator();
    record_.append(name);
  }
  endRow();
}

void CsvWriter::row(std::int64_t key, std::initializer_list<Extended> values) {
  record_ = std::to_string(key);
  for (Extended value : values) {
    record_ += separator();
    record_ += significantDigits(value, 10, decimalMark());
  }
  endRow();
}

#if !STATS_HARDWARE_EXTENDED
void CsvWriter::row(std::int64_t key, std::initializer_list<long double> values) {
  record_ = std::to_string(key);
  for (long double value : values) {
    record_ += separator();
    record_ += significantDigits(Extended(value), 10, decimalMark());
  }
  endRow();
}
#endif

void CsvWriter::row(std::int64_t key, std::int64_t value) {
  record_ = std::to_string(key);
  record_ += separator();
  record_ += std::to_string(value);
  endRow();
}

void CsvWriter::endRow() {
  record_ += "\r\n";
  sink_.write(record_);
  record_.clear();
}

std::optional<CsvWriter::Dialect> csvDialect(const Arguments& arguments) {
  const auto value = arguments.value("csv");
  if (!value) return std::nullopt;
  return *value == "de" ? CsvWriter::Dialect::german : CsvWriter::Dialect::standard;
}

int refuseOperand(TextWriter& err, std::string_view program, std::string_view operand, std::string_view allowed,
                  std::string_view given) {
  err << program << ": " << operand << " muß " << allowed << " sein, nicht \"" << visibleText(given) << "\".\n";
  return 2;
}

std::string_view OperandReader::next() { return arguments_.operands().at(index_++); }

void OperandReader::refuse(std::string_view allowed) {
  refused_ = true;
  refuseOperand(err_, definition_.program, definition_.operands[index_ - 1].name, allowed,
                arguments_.operands()[index_ - 1]);
}

std::optional<std::int32_t> OperandReader::integer(std::int32_t smallest, std::int32_t largest) {
  if (refused_) return std::nullopt;
  const auto value = integerOperand(next());
  if (value && *value >= smallest && *value <= largest) return value;
  refuse("eine ganze Zahl von " + std::to_string(smallest) + " bis " + std::to_string(largest));
  return std::nullopt;
}

std::optional<Extended> OperandReader::real(std::string_view allowed, bool (*accepts)(Extended)) {
  if (refused_) return std::nullopt;
  const auto value = realOperand(next());
  if (value && accepts(*value)) return value;
  refuse(allowed);
  return std::nullopt;
}

// Shows nothing of the screen; the line of a runtime error stop goes to
// standard error.
class CommandLineConsole::QuietTerminal : public Terminal {
 public:
  explicit QuietTerminal(TextWriter& err) : err_(err) {}
  void present(Screen& screen) override { screen.markPresented(); }
  void errorLine(std::string_view line) override {
    err_ << line << '\n';
    err_.flush();
  }

 private:
  TextWriter& err_;
};

// A run without a dialog reads no key; one that tried would find the
// input at its end.
class CommandLineConsole::NoKeys : public KeySource {
 public:
  Key next() override { return Key::endOfInput(); }
};

CommandLineConsole::CommandLineConsole(ByteSink& out, TextWriter& err, std::optional<CsvWriter::Dialect> csv,
                                       bool reportShown)
    : out_(out), terminal_(std::make_unique<QuietTerminal>(err)), keys_(std::make_unique<NoKeys>()) {
  if (csv) csv_.emplace(out, *csv);
  if (csv || !reportShown) {
    printer_ = std::make_unique<DiscardingPrinter>();
  } else {
    printer_ = std::make_unique<PlainTextPrinter>(out);
  }
  console_ = std::make_unique<Console>(*keys_, *terminal_, *printer_);
  console_->setNoticeSink([&err](const std::string& notices) {
    err << notices;
    err.flush();
  });
}

CommandLineConsole::~CommandLineConsole() = default;

int CommandLineConsole::run(const std::function<void()>& body) {
  return console_->run([&] {
    console_->startConsole();
    body();
    out_.flush();
    console_->endProgram(0);
  });
}

}  // namespace common
