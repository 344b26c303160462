#include "common/command_line.h"

#include <cmath>
#include <cstdlib>

#include "common/number_syntax.h"
#include "common/visible_text.h"

namespace common {
namespace {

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

// A run without a dialog prints nothing; its report goes to the output.
class CommandLineConsole::NoPrinter : public Printer {
 public:
  std::unique_ptr<PrintJob> open() override { throw RuntimeError(errorFileNotOpen, ErrorPlace::channelWrite); }
};

CommandLineConsole::CommandLineConsole(ByteSink& out, TextWriter& err, std::optional<CsvWriter::Dialect> csv,
                                       bool reportShown)
    : out_(out),
      reportShown_(reportShown && !csv),
      terminal_(std::make_unique<QuietTerminal>(err)),
      keys_(std::make_unique<NoKeys>()),
      printer_(std::make_unique<NoPrinter>()) {
  if (csv) csv_.emplace(out, *csv);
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
