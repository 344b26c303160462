// Standard input and output decide the backends: the screen is drawn on a
// terminal, the one on standard output or, when standard output is a file
// or a pipe while the keys come from a terminal, the controlling terminal;
// standard output that is not a terminal gets the plain-text record. Keys
// come from the raw terminal or from the byte stream.
#include "common/posix/system_console.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "common/posix/ansi_terminal.h"
#include "common/posix/spooler_printer.h"
#include "common/posix/terminal_keys.h"
#include "common/posix/terminal_session.h"
#include "common/posix/terminfo.h"
#include "common/posix/text_record.h"
#include "common/posix/write_all.h"

namespace common::posix {
namespace {

// Descriptors 0, 1 and 2 open, on /dev/null where one was closed, before
// anything else is opened: otherwise the first pipe or file the program
// opens takes the place of standard input or output. True when standard
// output was closed: its output is lost, as every write to it will say.
bool openStandardDescriptors() {
  bool outputClosed = false;
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    if (fd == STDOUT_FILENO) outputClosed = true;
    // The lowest free descriptor is this one.
    const int opened = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (opened != fd && opened >= 0) ::close(opened);
  }
  return outputClosed;
}

// Where the screen is drawn: standard output, or, when that is a file or
// a pipe while the keys come from a terminal, the controlling terminal, so
// that the user sees the dialog while standard output records it.
struct Display {
  Display() {
    if (::isatty(STDIN_FILENO) != 1 || ::isatty(STDOUT_FILENO) == 1) return;
    const int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (tty >= 0 && ::isatty(tty) == 1)
      fd = tty;
    else if (tty >= 0)
      ::close(tty);
  }
  ~Display() {
    if (fd != STDOUT_FILENO) ::close(fd);
  }
  Display(const Display&) = delete;
  Display& operator=(const Display&) = delete;
  int fd = STDOUT_FILENO;
};

// The screen shown on a terminal and recorded as plain text at the same
// time.
class RecordedTerminal : public Terminal {
 public:
  RecordedTerminal(Terminal& display, TextRecordTerminal& record) : display_(display), record_(record) {}
  // The display first: it reads the rows changed since the last present.
  void present(Screen& screen) override {
    display_.present(screen);
    record_.present(screen);
  }
  void finish(Screen& screen) override {
    display_.finish(screen);
    record_.finish(screen);
  }

 private:
  Terminal& display_;
  TextRecordTerminal& record_;
};

}  // namespace

struct SystemConsole::Parts {
  explicit Parts(bool outputClosed)
      : keys(STDIN_FILENO,
             session.inputIsTerminal() ? vt::KeyDecoder::LineEnds::terminal : vt::KeyDecoder::LineEnds::stream,
             session) {
    // A SIGTERM, SIGHUP or SIGQUIT ends the run as Ctrl-C does, so that the
    // print job and the record keep what was written (complete ends the
    // process by the signal afterwards).
    session.endSignalsInOrder();
    // A terminal without cursor addressing (TERM=dumb) cannot show the
    // screen: it gets the plain-text record, as a file would.
    const TerminalCapabilities capabilities = capabilitiesOfTerm();
    if (session.outputIsTerminal() && capabilities.cursorAddressing) {
      ansi = std::make_unique<AnsiTerminal>(display.fd, session, capabilities);
      keys.setDisplay(ansi.get());
    }
    // A closed standard output has /dev/null in its place; its record
    // writes fail as writes to a closed descriptor do. On a terminal, whose
    // output the raw mode leaves untranslated, its lines end with CR LF, and
    // the row the cursor is on shows below them (a prompt before its answer,
    // the echo of the line being typed).
    if (!ansi || display.fd != STDOUT_FILENO)
      record = std::make_unique<TextRecordTerminal>(outputClosed ? -1 : STDOUT_FILENO, ::isatty(STDOUT_FILENO) == 1);
    // Such a terminal, with standard output recorded elsewhere, shows the
    // record as it would on standard output, so that the dialog is seen.
    if (!ansi && session.outputIsTerminal() && display.fd != STDOUT_FILENO) {
      plainDisplay = std::make_unique<TextRecordTerminal>(display.fd, true);
      plainDisplay->showOnly();
    }
    Terminal* const shown = ansi ? static_cast<Terminal*>(ansi.get()) : plainDisplay.get();
    if (shown && record) {
      both = std::make_unique<RecordedTerminal>(*shown, *record);
      // A pipe's reader may copy the record onto this terminal (tee): it
      // gets the record once the terminal is handed back.
      struct stat out {};
      if (::fstat(STDOUT_FILENO, &out) == 0 && (S_ISFIFO(out.st_mode) || S_ISSOCK(out.st_mode))) {
        record->holdUntilEnd();
        heldRecord = true;
      }
    }
    Terminal& terminal = both ? static_cast<Terminal&>(*both) : ansi ? static_cast<Terminal&>(*ansi) : *record;
    console = std::make_unique<Console>(keys, terminal, printer);
    console->setNoticeSink([](const std::string& text) { writeAll(STDERR_FILENO, text); });
    if (record) record->attach(console->screen());
    if (plainDisplay) plainDisplay->attachAfter(*record);
    if (ansi) ansi->attach(console->screen());
  }
  // Declared first: open until the session has handed the terminal back.
  Display display;
  TerminalSession session{STDIN_FILENO, display.fd};
  TerminalKeys keys;
  SpoolerPrinter printer{"lp", &session};
  // Declared before the terminals, so that it is destroyed after them.
  std::unique_ptr<Console> console;
  std::unique_ptr<AnsiTerminal> ansi;
  std::unique_ptr<TextRecordTerminal> record;
  std::unique_ptr<TextRecordTerminal> plainDisplay;
  std::unique_ptr<RecordedTerminal> both;
  bool heldRecord = false;
};

SystemConsole::SystemConsole() {
  const bool outputClosed = openStandardDescriptors();
  parts_ = std::make_unique<Parts>(outputClosed);
}

SystemConsole::~SystemConsole() = default;

Console& SystemConsole::console() { return *parts_->console; }

int SystemConsole::complete(int code) {
  Parts& p = *parts_;
  if (p.heldRecord) {
    p.session.restore();
    const int error = p.record->writeHeld();
    if (error != 0) {
      if (const std::string reason = posix::outputFailure(error); !reason.empty())
        posix::writeAll(STDERR_FILENO, reason + "\n");
      if (code == 0) code = error;
    }
  }
  // The record is complete: a failure that only the close of standard
  // output reports is a failed write too.
  if (p.record) code = posix::closeStandardOutput(code);
  // A run ended by a signal ends the process by it, now that the print job
  // and the record are complete.
  p.session.endIfSignalled();
  return code;
}

int writeArgumentAnswer(std::string_view answer, int code) {
  const int error = writeAll(STDOUT_FILENO, answer);
  if (error == 0) return code;
  if (const std::string reason = outputFailure(error); !reason.empty()) writeAll(STDERR_FILENO, reason + "\n");
  return error;
}

}  // namespace common::posix
