#include "common/posix/terminal_session.h"

#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <stdexcept>
#include <string_view>

#include "common/errors.h"
#include "common/posix/write_all.h"

namespace common::posix {
namespace {

// Everything the handlers touch. Written by the program only while the
// handlers cannot see a half-done change (flags are sig_atomic_t, the leave
// sequence is double-buffered).
struct State {
  bool active = false;
  int inputFd = -1;
  int outputFd = -1;
  bool inputTerminal = false;
  bool outputTerminal = false;
  termios original{};
  termios raw{};
  volatile sig_atomic_t rawActive = 0;
  int wakeRead = -1;
  int wakeWrite = -1;
  volatile sig_atomic_t breakRequested = 0;
  volatile sig_atomic_t resized = 0;
  volatile sig_atomic_t resumed = 0;
  volatile sig_atomic_t suspended = 0;
  volatile sig_atomic_t continues = 0;  // SIGCONTs seen
  // SIGTERM, SIGHUP and SIGQUIT as requests to end in order (see
  // endSignalsInOrder), and the one that came.
  volatile sig_atomic_t endInOrder = 0;
  unsigned endDeadline = 0;  // seconds
  volatile sig_atomic_t endSignal = 0;
  volatile sig_atomic_t stops = 0;  // Ctrl-Zs handled
  // Room for the end sequence (attributes, margins, autowrap, a cursor move).
  static constexpr std::size_t leaveCapacity = 64;
  char leave[2][leaveCapacity]{};
  volatile sig_atomic_t leaveLength[2] = {0, 0};
  volatile sig_atomic_t leaveIndex = 0;
};

State state;

constexpr int handledSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT, SIGTSTP, SIGCONT, SIGWINCH, SIGALRM};

struct sigaction previousActions[sizeof handledSignals / sizeof handledSignals[0]];
struct sigaction previousPipeAction;
struct sigaction previousFileSizeAction;

void wake() {
  if (state.wakeWrite >= 0) {
    const char byte = 1;
    [[maybe_unused]] ssize_t ignored = ::write(state.wakeWrite, &byte, 1);
  }
}

// Not put into the background by a shell: the terminal's foreground
// process group is this process's, or the terminal is not the controlling
// one and has none.
bool foregroundProcess() {
  const int fd = state.inputTerminal ? state.inputFd : state.outputFd;
  const pid_t group = ::tcgetpgrp(fd);
  return group < 0 || group == ::getpgrp();
}

// Async-signal-safe: the leave sequence, then the original modes. Only a
// process in the terminal's foreground writes to it: one that the shell
// has put into the background (stopped, then killed) leaves the shell's
// lines alone. SIGTTOU is blocked throughout, so that a terminal the shell
// has already taken back neither stops the process nor makes it wait. When
// the program ends, input typed or pasted for it and not read is discarded,
// so that it does not reach the shell.
void leaveTerminal(bool ending) {
  sigset_t ttou;
  sigset_t previous;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  ::sigprocmask(SIG_BLOCK, &ttou, &previous);
  const bool foreground = foregroundProcess();
  if (state.outputTerminal && foreground) {
    const int index = state.leaveIndex;
    // The buffer that index names was complete before the index was set.
    std::atomic_signal_fence(std::memory_order_acquire);
    const auto length = static_cast<std::size_t>(state.leaveLength[index]);
    if (length > 0) {
      // CAN ends an escape sequence that a draw interrupted half way.
      writeAll(state.outputFd, "\x18");
      writeAll(state.outputFd, std::string_view(state.leave[index], length));
    }
  }
  if (ending && state.inputTerminal && foreground) ::tcflush(state.inputFd, TCIFLUSH);
  if (state.rawActive) {
    ::tcsetattr(state.inputFd, TCSANOW, &state.original);
    state.rawActive = 0;
  }
  ::sigprocmask(SIG_SETMASK, &previous, nullptr);
}

void enterRaw() {
  if (state.inputTerminal && ::tcsetattr(state.inputFd, TCSADRAIN, &state.raw) == 0) state.rawActive = 1;
}

void onInterrupt(int) {
  const int saved = errno;
  state.breakRequested = 1;
  wake();
  errno = saved;
}

void onResize(int) {
  const int saved = errno;
  state.resized = 1;
  wake();
  errno = saved;
}

// Async-signal-safe: hands the terminal back and ends the process the way
// `signal` ends it.
void endBySignal(int signal) {
  leaveTerminal(true);
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  ::sigaction(signal, &action, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(signal);
  ::_exit(128 + signal);
}

void onTerminate(int signal) {
  // The first SIGTERM, SIGHUP or SIGQUIT of a program that ends in order
  // is a request, with a deadline; a second one, SIGABRT, and every one in
  // a program that does not, end the process at once.
  if (state.endInOrder && state.endSignal == 0 && signal != SIGABRT) {
    const int saved = errno;
    state.endSignal = signal;
    ::alarm(state.endDeadline);
    wake();
    errno = saved;
    return;
  }
  endBySignal(signal);
}

// The deadline of a request to end has passed.
void onDeadline(int) {
  if (state.endSignal != 0) endBySignal(state.endSignal);
}

void onContinue(int) {
  const int saved = errno;
  if (foregroundProcess()) {
    enterRaw();
    state.suspended = 0;
  }
  state.resumed = 1;
  state.continues = state.continues + 1;
  wake();
  errno = saved;
}

void onStop(int) {
  const int saved = errno;
  const sig_atomic_t continuesBefore = state.continues;
  leaveTerminal(false);
  state.suspended = 1;
  state.stops = state.stops + 1;
  // Stop only once: a SIGCONT that came while the terminal was handed
  // back has resumed the program already.
  if (state.continues == continuesBefore) {
    // Stop with the default action; SIGCONT's handler takes up from there.
    struct sigaction ours;
    struct sigaction stop {};
    stop.sa_handler = SIG_DFL;
    sigemptyset(&stop.sa_mask);
    ::sigaction(SIGTSTP, &stop, &ours);
    sigset_t tstp;
    sigemptyset(&tstp);
    sigaddset(&tstp, SIGTSTP);
    ::raise(SIGTSTP);
    ::sigprocmask(SIG_UNBLOCK, &tstp, nullptr);
    ::sigaction(SIGTSTP, &ours, nullptr);
    if (state.continues != continuesBefore) {
      errno = saved;
      return;
    }
  }
  // Not stopped (the system drops a stop of an orphaned process group, a
  // program started without job control), or resumed before the stop:
  // carry on as before.
  if (foregroundProcess()) {
    enterRaw();
    state.suspended = 0;
  }
  state.resumed = 1;
  wake();
  errno = saved;
}

void install(int signal, void (*handler)(int), int flags, struct sigaction* previous) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigemptyset(&action.sa_mask);
  ::sigaction(signal, &action, previous);
}

void restoreAtExit() {
  if (state.active) leaveTerminal(true);
}

}  // namespace

TerminalSession::TerminalSession(int inputFd, int outputFd) {
  if (state.active) throw std::logic_error("one terminal session at a time");
  state = State{};
  state.active = true;
  state.inputFd = inputFd;
  state.outputFd = outputFd;
  state.inputTerminal = ::isatty(inputFd) == 1 && ::tcgetattr(inputFd, &state.original) == 0;
  state.outputTerminal = ::isatty(outputFd) == 1;

  // The raw modes are known before any handler that may enter them (a
  // SIGCONT) is installed.
  if (state.inputTerminal) {
    // Raw input: keys one by one without echo, no CR/LF translation, no
    // flow control. The terminal still turns Ctrl-C into SIGINT and Ctrl-Z
    // into SIGTSTP (ISIG stays on); Ctrl-\ is switched off so that it
    // cannot end the program without the handlers.
    state.raw = state.original;
    state.raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    state.raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    state.raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
    state.raw.c_cflag = (state.raw.c_cflag & ~static_cast<tcflag_t>(CSIZE | PARENB)) | CS8;
    state.raw.c_cc[VMIN] = 1;
    state.raw.c_cc[VTIME] = 0;
    state.raw.c_cc[VQUIT] = _POSIX_VDISABLE;
  }

  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) == 0) {
    state.wakeRead = pipeFds[0];
    state.wakeWrite = pipeFds[1];
  }

  // A write to a reader that went away (the spooler, a closed pipe on
  // standard output) must fail with EPIPE, and one beyond the file size
  // limit with EFBIG, not end the process: the program reports them.
  install(SIGPIPE, SIG_IGN, 0, &previousPipeAction);
  install(SIGXFSZ, SIG_IGN, 0, &previousFileSizeAction);
  for (std::size_t i = 0; i < std::size(handledSignals); ++i) {
    const int signal = handledSignals[i];
    switch (signal) {
      case SIGINT:
        install(signal, onInterrupt, SA_RESTART, &previousActions[i]);
        break;
      case SIGWINCH:
        install(signal, onResize, SA_RESTART, &previousActions[i]);
        break;
      case SIGTSTP:
        install(signal, onStop, SA_RESTART, &previousActions[i]);
        break;
      case SIGCONT:
        install(signal, onContinue, SA_RESTART, &previousActions[i]);
        break;
      case SIGALRM:
        install(signal, onDeadline, SA_RESTART, &previousActions[i]);
        break;
      default:
        install(signal, onTerminate, SA_RESTART | SA_NODEFER, &previousActions[i]);
        break;
    }
  }
  static const bool registered = std::atexit(restoreAtExit) == 0;
  (void)registered;

  if (state.inputTerminal) enterRaw();
}

TerminalSession::~TerminalSession() {
  restore();
  for (std::size_t i = 0; i < std::size(handledSignals); ++i)
    ::sigaction(handledSignals[i], &previousActions[i], nullptr);
  ::sigaction(SIGPIPE, &previousPipeAction, nullptr);
  ::sigaction(SIGXFSZ, &previousFileSizeAction, nullptr);
  if (state.wakeRead >= 0) ::close(state.wakeRead);
  if (state.wakeWrite >= 0) ::close(state.wakeWrite);
  state.wakeRead = state.wakeWrite = -1;
  state.active = false;
}

bool TerminalSession::inputIsTerminal() const { return state.inputTerminal; }
bool TerminalSession::outputIsTerminal() const { return state.outputTerminal; }

void TerminalSession::restore() {
  leaveTerminal(true);
  setLeaveSequence({});
}

bool TerminalSession::inForeground() const { return foregroundProcess(); }

int TerminalSession::wakeFd() const { return state.wakeRead; }

void TerminalSession::drainWake() {
  char buffer[64];
  while (state.wakeRead >= 0 && ::read(state.wakeRead, buffer, sizeof buffer) > 0) {
  }
}

bool TerminalSession::takeBreak() {
  if (!state.breakRequested) return false;
  state.breakRequested = 0;
  return true;
}

void TerminalSession::endSignalsInOrder(unsigned deadlineSeconds) {
  state.endDeadline = std::max(deadlineSeconds, 1U);
  state.endInOrder = 1;
}

void TerminalSession::checkEnd() const {
  if (state.endSignal != 0) throw ProgramExit{128 + state.endSignal};
}

void TerminalSession::endIfSignalled() {
  if (state.endSignal == 0) return;
  restore();
  endBySignal(state.endSignal);
}

bool TerminalSession::takeResize() {
  if (!state.resized) return false;
  state.resized = 0;
  return true;
}

bool TerminalSession::takeResume() {
  if (!state.resumed) return false;
  state.resumed = 0;
  return true;
}

bool TerminalSession::redrawPending() const { return state.resized != 0 || state.resumed != 0; }

bool TerminalSession::outputSuspended() const { return state.suspended != 0; }

int TerminalSession::stopCount() const { return state.stops; }

void TerminalSession::setLeaveSequence(std::string_view bytes) {
  const int next = 1 - state.leaveIndex;
  const std::size_t length = std::min(bytes.size(), State::leaveCapacity);
  if (length > 0) std::memcpy(state.leave[next], bytes.data(), length);
  state.leaveLength[next] = static_cast<sig_atomic_t>(length);
  // A handler that sees the new index sees the whole sequence behind it:
  // the compiler keeps the stores above before the one below.
  std::atomic_signal_fence(std::memory_order_release);
  state.leaveIndex = next;
}

}  // namespace common::posix
