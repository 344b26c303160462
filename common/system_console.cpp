// Standard input and output decide the backends: a terminal on standard
// output gets the drawn screen, anything else the plain-text record; keys
// come from the raw terminal or from the byte stream.
#include "common/system_console.h"

#include <unistd.h>

#include "common/posix/ansi_terminal.h"
#include "common/posix/spooler_printer.h"
#include "common/posix/terminal_keys.h"
#include "common/posix/terminal_session.h"
#include "common/posix/text_record.h"

namespace common {

struct SystemConsole::Parts {
  Parts()
      : keys(STDIN_FILENO,
             session.inputIsTerminal() ? posix::KeyDecoder::LineEnds::terminal : posix::KeyDecoder::LineEnds::stream,
             session) {
    if (session.outputIsTerminal()) {
      auto ansi = std::make_unique<posix::AnsiTerminal>(STDOUT_FILENO, session);
      keys.setDisplay(ansi.get());
      ansiTerminal = ansi.get();
      terminal = std::move(ansi);
    } else {
      terminal = std::make_unique<posix::TextRecordTerminal>(STDOUT_FILENO);
    }
    console = std::make_unique<Console>(keys, *terminal, printer);
    if (ansiTerminal)
      ansiTerminal->attach(console->screen());
    else
      static_cast<posix::TextRecordTerminal&>(*terminal).attach(console->screen());
  }

  posix::TerminalSession session{STDIN_FILENO, STDOUT_FILENO};
  posix::TerminalKeys keys;
  posix::SpoolerPrinter printer;
  // Declared before the terminal, so that it is destroyed after it.
  std::unique_ptr<Console> console;
  std::unique_ptr<Terminal> terminal;
  posix::AnsiTerminal* ansiTerminal = nullptr;
};

SystemConsole::SystemConsole() : parts_(std::make_unique<Parts>()) {}

SystemConsole::~SystemConsole() = default;

Console& SystemConsole::console() { return *parts_->console; }

}  // namespace common
