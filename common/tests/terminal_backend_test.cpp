// The terminal side of the system console on a pseudo-terminal and on
// pipes: raw mode and its restoration, the drawn screen, resizing, key
// reading with its waits and wake-ups.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "common/doubles/capture_printer.h"
#include "common/doubles/scripted_keys.h"
#include "common/errors.h"
#include "common/posix/ansi_terminal.h"
#include "common/posix/system_console.h"
#include "common/posix/terminal_keys.h"
#include "common/posix/terminal_session.h"
#include "common/posix/terminfo.h"
#include "common/posix/text_record.h"
#include "common/testing/dumb_terminal.h"
#include "common/testing/vt_screen.h"

namespace common::posix {
namespace {

using testing::VtScreen;

// A pseudo-terminal: the program's side (slave) and the emulator's (master).
struct Pty {
  Pty(int columns = 80, int rows = 25) {
    master = ::posix_openpt(O_RDWR | O_NOCTTY);
    EXPECT_GE(master, 0);
    ::grantpt(master);
    ::unlockpt(master);
    slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    EXPECT_GE(slave, 0);
    resize(columns, rows);
    ::fcntl(master, F_SETFL, O_NONBLOCK);
  }
  ~Pty() {
    ::close(slave);
    ::close(master);
  }
  void resize(int columns, int rows) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    ::ioctl(master, TIOCSWINSZ, &size);
  }
  // Everything the program has written so far.
  std::string drain() {
    std::string out;
    char buffer[8192];
    for (;;) {
      const ssize_t n = ::read(master, buffer, sizeof buffer);
      if (n > 0) {
        out.append(buffer, static_cast<std::size_t>(n));
        continue;
      }
      pollfd p{master, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) return out;
    }
  }
  int master = -1;
  int slave = -1;
};

bool sameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag && a.c_cflag == b.c_cflag &&
         std::equal(std::begin(a.c_cc), std::end(a.c_cc), std::begin(b.c_cc));
}

TEST(TerminalSession, RawModeWhileRunningOriginalModesAfter) {
  Pty pty;
  termios before{};
  ::tcgetattr(pty.slave, &before);
  {
    TerminalSession session(pty.slave, pty.slave);
    EXPECT_TRUE(session.inputIsTerminal());
    termios raw{};
    ::tcgetattr(pty.slave, &raw);
    EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | IEXTEN), 0u);
    EXPECT_NE(raw.c_lflag & ISIG, 0u) << "Ctrl-C and Ctrl-Z still come as signals";
    EXPECT_EQ(raw.c_iflag & (ICRNL | IXON), 0u);
    EXPECT_EQ(raw.c_oflag & OPOST, 0u);
    EXPECT_EQ(raw.c_cc[VQUIT], _POSIX_VDISABLE);
    session.setLeaveSequence("\x1b[0mLEAVE");
    session.restore();
    termios after{};
    ::tcgetattr(pty.slave, &after);
    EXPECT_TRUE(sameModes(before, after));
    EXPECT_EQ(pty.drain(), "\x18\x1b[0mLEAVE") << "the leave sequence, once";
    session.restore();
    EXPECT_EQ(pty.drain(), "");
  }
  termios after{};
  ::tcgetattr(pty.slave, &after);
  EXPECT_TRUE(sameModes(before, after));
}

TEST(TerminalSession, OnlyOneAtATime) {
  Pty pty;
  TerminalSession session(pty.slave, pty.slave);
  EXPECT_THROW(TerminalSession(pty.slave, pty.slave), std::logic_error);
}

TEST(AnsiTerminal, DrawsTheModelAndHandsTheTerminalBack) {
  Pty pty;
  termios before{};
  ::tcgetattr(pty.slave, &before);
  TerminalSession session(pty.slave, pty.slave);
  AnsiTerminal terminal(pty.slave, session);
  Screen screen;
  VtScreen shown;
  terminal.attach(screen);
  EXPECT_EQ(pty.drain(), "") << "nothing is drawn before the program's first output";
  terminal.present(screen);
  shown.feed(pty.drain());
  EXPECT_EQ(shown.differencesFrom(screen), "") << "the screen begins blank";

  screen.setTextBackground(1);
  screen.setTextColor(14);
  for (char32_t c : std::u32string_view(U"Größe")) screen.write(c);
  terminal.present(screen);
  shown.feed(pty.drain());
  EXPECT_EQ(shown.differencesFrom(screen), "");
  EXPECT_TRUE(shown.problems.empty());

  terminal.finish(screen);
  shown.feed(pty.drain());
  EXPECT_TRUE(shown.autowrap());
  EXPECT_EQ(shown.cursorY(), 2);
  EXPECT_EQ(shown.cursorX(), 1);
  termios after{};
  ::tcgetattr(pty.slave, &after);
  EXPECT_TRUE(sameModes(before, after)) << "finish restores the modes at once";
}

// A key wait leaves the screen to the console (it may hold keys typed
// ahead); it redraws of its own accord only after a resize or a resume.
TEST(AnsiTerminal, AKeyWaitRedrawsOnlyAfterAResizeOrAResume) {
  Pty pty;
  TerminalSession session(pty.slave, pty.slave);
  AnsiTerminal terminal(pty.slave, session);
  Screen screen;
  terminal.attach(screen);
  terminal.present(screen);
  VtScreen shown;
  shown.feed(pty.drain());
  for (char32_t c : std::u32string_view(U"später")) screen.write(c);
  terminal.update();
  EXPECT_EQ(pty.drain(), "") << "no request, no drawing";
  for (const int signal : {SIGWINCH, SIGCONT}) {
    ::raise(signal);
    terminal.update();
    shown.feed(pty.drain());
    EXPECT_EQ(shown.differencesFrom(screen), "") << signal;
    screen.write(U'!');
  }
}

TEST(AnsiTerminal, TooSmallShowsANoticeAndHoldsKeysUntilResized) {
  Pty pty(60, 20);
  TerminalSession session(pty.slave, pty.slave);
  AnsiTerminal terminal(pty.slave, session);
  Screen screen;
  terminal.attach(screen);
  for (char32_t c : std::u32string_view(U"Zahl: ")) screen.write(c);
  terminal.present(screen);
  VtScreen small(60, 20);
  small.feed(pty.drain());
  EXPECT_TRUE(small.problems.empty());
  EXPECT_EQ(small.cell(1, 1).ch, U'D');  // "Das Terminal ist zu klein (60 x 20)."
  EXPECT_EQ(small.cell(28, 1).ch, U'6');
  EXPECT_FALSE(terminal.acceptingKeys());

  pty.resize(100, 30);
  ::raise(SIGWINCH);
  terminal.update();
  EXPECT_TRUE(terminal.acceptingKeys());
  VtScreen large(100, 30);
  large.feed(pty.drain());
  EXPECT_EQ(large.differencesFrom(screen), "") << "the whole screen, drawn as soon as it fits";

  // Ending while too small leaves the rows as plain lines.
  pty.resize(40, 10);
  ::raise(SIGWINCH);
  terminal.update();
  EXPECT_FALSE(terminal.acceptingKeys());
  pty.drain();
  terminal.finish(screen);
  VtScreen end(40, 10);
  end.feed(pty.drain());
  EXPECT_EQ(end.cell(1, 1).ch, U'Z');
  EXPECT_EQ(end.cursorY(), 2);
}

// Ctrl-Z while a frame is being written (the reader is slow): the terminal
// is handed back, and after the resume the rest of the old frame is not
// written onto it; the screen is drawn anew, whole.
TEST(AnsiTerminal, CtrlZInTheMiddleOfAFrameDropsTheRestOfIt) {
  Pty pty;
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ASSERT_GT(::fcntl(fds[1], F_SETPIPE_SZ, 4096), 0);
  Screen screen;
  for (int i = 0; i < 80 * 25 - 1; ++i) {
    screen.setAttribute(Attribute{static_cast<std::uint8_t>(i % 128)});
    screen.write(U'a' + static_cast<char32_t>(i % 26));
  }
  // A frame as the terminal's first: it cannot say its size (a pipe), so
  // every cell is drawn.
  Screen copy = screen;
  vt::ScreenRenderer reference;
  reference.setTerminal(0, 0, true);
  const std::string frame = reference.render(copy);
  ASSERT_GT(frame.size(), 3u * 4096u);
  const pid_t child = ::fork();
  if (child == 0) {
    ::setsid();  // an orphaned process group: the stop itself is dropped, hand-back and resume happen
    ::close(fds[0]);
    TerminalSession session(pty.slave, pty.slave);
    AnsiTerminal terminal(fds[1], session, TerminalCapabilities{.backgroundColourErase = true});
    terminal.attach(screen);
    terminal.present(screen);  // waits for the reader; Ctrl-Z comes meanwhile
    terminal.present(screen);  // resumed
    std::_Exit(0);
  }
  ::close(fds[1]);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ::kill(child, SIGTSTP);
  std::string out;
  char buffer[8192];
  for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) != 0;)
    if (n > 0) out.append(buffer, static_cast<std::size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  const std::size_t redraw = out.find(frame.substr(0, 16), 1);
  ASSERT_NE(redraw, std::string::npos) << "drawn anew after the resume";
  EXPECT_LT(redraw, frame.size()) << "the rest of the old frame was written";
  EXPECT_EQ(out.substr(0, redraw), frame.substr(0, redraw));
  EXPECT_EQ(out.substr(redraw), frame);
}

// The system console on a pseudo-terminal named by TERM: a run that writes
// two lines around a key wait. What the terminal receives, or "" when the
// run did not end with 0.
std::string consoleRunOnTerminal(const char* term) {
  Pty pty;
  const pid_t child = ::fork();
  if (child == 0) {
    ::setsid();
    for (int fd = 0; fd <= 2; ++fd) ::dup2(pty.slave, fd);
    ::setenv("TERM", term, 1);
    SystemConsole system;
    Console& console = system.console();
    const int code = console.run([&] {
      console.writeLine(U"Erste Zeile");
      console.readKey();
      console.writeLine(U"Zweite Zeile");
    });
    std::_Exit(system.complete(code));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  std::string out = pty.drain();
  EXPECT_EQ(::write(pty.master, "x", 1), 1);
  int status = 0;
  ::waitpid(child, &status, 0);
  out += pty.drain();
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? out : "";
}

// A terminal without cursor addressing gets the plain-text record, lines
// ended with CR LF, and no escape sequence; one with it gets the drawing.
TEST(SystemConsole, ADumbTerminalGetsThePlainTextRecord) {
  const std::string dumb = consoleRunOnTerminal("dumb");
  EXPECT_EQ(dumb, "Erste Zeile\r\nZweite Zeile\r\n");
  const std::string drawn = consoleRunOnTerminal("xterm");
  EXPECT_NE(drawn.find("\x1b["), std::string::npos) << drawn;
  EXPECT_NE(drawn.find("Zweite Zeile"), std::string::npos) << drawn;
}

// A dialog as the programs have it: a prompt read as a line, a number
// entry asked for again in place, rows that scroll off, a page cleared
// after a key, a last question.
void dumbTerminalDialog(Console& c) {
  c.clearScreen();
  c.writeLine(U"       Simulationen von Stichproben");
  c.writeLine();
  c.write(U"       Ho: ");
  (void)c.readString(10);
  c.skipRestOfLine();
  c.write(U"       n = ");
  (void)c.readIntegerInPlace(1, 250);
  c.writeLine();
  for (int i = 1; i <= 30; ++i) c.writeLine(U"Zeile " + integerToText(i, 0));
  c.write(U"       Bitte Taste drücken ....");
  (void)c.readKey();
  c.clearScreen();
  c.writeLine(U"Ende der Tabelle");
  c.write(U"Noch einmal (j/n)? ");
  (void)c.readKey();
}

std::string contentOf(std::FILE* file) {
  std::string text;
  std::rewind(file);
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, n);
  return text;
}

// On a terminal without cursor addressing each prompt is on the terminal
// before its answer is typed, the typing shows as it is edited, and what
// the terminal shows in the end are the lines of the record, each once:
// with standard output on the terminal, in a file, which gets the record
// as it always does, and in a pipe, which gets it once the terminal is
// handed back (a reader such as tee copies it onto the same terminal).
TEST(SystemConsole, ADumbTerminalShowsEachPromptBeforeItsAnswer) {
  // The record of the dialog in a file, from a console in this process.
  std::FILE* recordFile = std::tmpfile();
  {
    ScriptedKeys keys("0.55{Backspace}\r300\r20\rxn");
    TextRecordTerminal record(fileno(recordFile));
    CapturePrinter printer;
    Console console(keys, record, printer);
    record.attach(console.screen());
    EXPECT_EQ(console.run([&] { dumbTerminalDialog(console); }), 0);
  }
  const std::string recorded = contentOf(recordFile);
  std::fclose(recordFile);

  enum class Output { terminal, file, pipe };
  for (const Output to : {Output::terminal, Output::file, Output::pipe}) {
    SCOPED_TRACE(to == Output::terminal ? "standard output on the terminal"
                 : to == Output::file   ? "standard output in a file"
                                        : "standard output in a pipe");
    Pty pty;
    std::FILE* output = std::tmpfile();
    int pipeFds[2] = {-1, -1};
    ASSERT_EQ(::pipe(pipeFds), 0);
    ::fcntl(pipeFds[0], F_SETFL, O_NONBLOCK);
    // What the pipe has received so far.
    std::string piped;
    auto readPipe = [&] {
      char buffer[4096];
      for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        piped.append(buffer, static_cast<std::size_t>(n));
    };
    const pid_t child = ::fork();
    if (child == 0) {
      ::setsid();
      ::ioctl(pty.slave, TIOCSCTTY, 0);  // the controlling terminal, /dev/tty
      for (int fd = 0; fd <= 2; ++fd) ::dup2(pty.slave, fd);
      if (to == Output::file) ::dup2(fileno(output), STDOUT_FILENO);
      if (to == Output::pipe) ::dup2(pipeFds[1], STDOUT_FILENO);
      ::close(pipeFds[0]);
      ::close(pipeFds[1]);
      ::setenv("TERM", "dumb", 1);
      SystemConsole system;
      Console& console = system.console();
      const int code = console.run([&] { dumbTerminalDialog(console); });
      std::_Exit(system.complete(code));
    }
    ::close(pipeFds[1]);
    testing::DumbTerminal terminal;
    std::string stream;
    // Waits until the terminal's open line is `line`, the cursor at `column`.
    auto shows = [&](std::string_view line, std::size_t column) {
      for (int tries = 0; tries < 500; ++tries) {
        const std::string more = pty.drain();
        terminal.feed(more);
        stream += more;
        if (terminal.openLine() == line && terminal.column() == column) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      return false;
    };
    const struct {
      const char* line;  // the open line, trimmed
      std::size_t column;
      const char* keys;  // typed once it shows
    } steps[] = {
        {"       Ho:", 11, "0.55"},                    // a prompt read as a line
        {"       Ho: 0.55", 15, "\x7f"},               // the echo, then Backspace
        {"       Ho: 0.5", 14, "\r"},                  // the echo after it
        {"       n =", 11, "300"},                     // the number asked for in place
        {"       n = 300", 14, "\r"},                  // refused: the entry is wiped
        {"       n =", 11, "20\r"},                    // asked again
        {"       Bitte Taste drücken ....", 31, "x"},  // a key wait below scrolled rows
        {"Noch einmal (j/n)?", 19, "n"},               // on a cleared page
    };
    bool allShown = true;
    for (const auto& step : steps) {
      allShown = shows(step.line, step.column);
      EXPECT_TRUE(allShown) << "waiting for \"" << step.line << "\", shown: \"" << terminal.openLine() << "\" at "
                            << terminal.column();
      if (!allShown) break;
      readPipe();
      EXPECT_EQ(piped, "") << "the pipe's record waits for the end";
      const std::string_view keys = step.keys;
      EXPECT_EQ(::write(pty.master, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    }
    if (!allShown) ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    readPipe();
    ::close(pipeFds[0]);
    const std::string rest = pty.drain();
    terminal.feed(rest);
    stream += rest;
    const std::string written = contentOf(output);
    std::fclose(output);
    if (!allShown) continue;
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(terminal.lines(), testing::recordLines(recorded)) << stream;
    EXPECT_EQ(terminal.openLine(), "") << "nothing left on the open line";
    EXPECT_EQ(terminal.column(), 0u);
    EXPECT_EQ(terminal.problems(), U"") << "CR, LF and the record's form feeds only";
    EXPECT_EQ(stream.find('\x1b'), std::string::npos);
    EXPECT_EQ(written, to == Output::file ? recorded : "");
    EXPECT_EQ(piped, to == Output::pipe ? recorded : "");
  }
}

// Keys from a pipe, as when standard input is not a terminal.
struct PipeKeys {
  PipeKeys() {
    EXPECT_EQ(::pipe(fds), 0);
    devNull = ::open("/dev/null", O_WRONLY);
  }
  ~PipeKeys() {
    ::close(fds[0]);
    if (fds[1] >= 0) ::close(fds[1]);
    ::close(devNull);
  }
  void send(std::string_view bytes) { EXPECT_EQ(::write(fds[1], bytes.data(), bytes.size()), ssize_t(bytes.size())); }
  void end() {
    ::close(fds[1]);
    fds[1] = -1;
  }
  int fds[2];
  int devNull;
};

TEST(TerminalKeys, StreamKeysThenEndOfInputForEver) {
  PipeKeys pipe;
  TerminalSession session(pipe.fds[0], pipe.devNull);
  EXPECT_FALSE(session.inputIsTerminal());
  TerminalKeys keys(pipe.fds[0], vt::KeyDecoder::LineEnds::stream, session);
  pipe.send("20\r\n\xC3\xA4\x1b[A\x1b");
  pipe.end();
  const Key expected[] = {Key::character(U'2'), Key::character(U'0'),    Key::character(13),
                          Key::character(0xE4), Key::extended(scan::up), Key::character(27)};
  for (const Key& e : expected) {
    const Key k = keys.next();
    EXPECT_EQ(k.kind, e.kind);
    EXPECT_EQ(k.ch, e.ch);
    EXPECT_EQ(k.scanCode, e.scanCode);
  }
  EXPECT_EQ(keys.next().kind, Key::Kind::endOfInput);
  EXPECT_EQ(keys.next().kind, Key::Kind::endOfInput);
}

// A key counts as typed ahead while bytes wait in the input or keys in the
// decoder, and once the input has ended; not while a read would wait.
TEST(TerminalKeys, TypedAheadOnlyWhileAReadWouldNotWait) {
  PipeKeys pipe;
  TerminalSession session(pipe.fds[0], pipe.devNull);
  TerminalKeys keys(pipe.fds[0], vt::KeyDecoder::LineEnds::terminal, session);
  EXPECT_FALSE(keys.keyTypedAhead()) << "nothing in the input";
  pipe.send("ab");
  EXPECT_TRUE(keys.keyTypedAhead()) << "bytes in the input";
  EXPECT_EQ(keys.next().ch, U'a');
  EXPECT_TRUE(keys.keyTypedAhead()) << "a key in the decoder";
  EXPECT_EQ(keys.next().ch, U'b');
  EXPECT_FALSE(keys.keyTypedAhead()) << "all read";
  pipe.end();
  EXPECT_TRUE(keys.keyTypedAhead()) << "the end of the input comes without a wait";
  EXPECT_EQ(keys.next().kind, Key::Kind::endOfInput);
  EXPECT_TRUE(keys.keyTypedAhead());
}

TEST(TerminalKeys, LoneEscCountsAfterTheTimeoutWhileTheInputStaysOpen) {
  PipeKeys pipe;
  TerminalSession session(pipe.fds[0], pipe.devNull);
  TerminalKeys keys(pipe.fds[0], vt::KeyDecoder::LineEnds::terminal, session);
  pipe.send("\x1b");
  const Key k = keys.next();  // returns without any further byte
  EXPECT_EQ(k.kind, Key::Kind::character);
  EXPECT_EQ(k.ch, 27u);
}

TEST(TerminalKeys, CtrlCWakesAWaitingReadAndIsRecordedOtherwise) {
  PipeKeys pipe;
  TerminalSession session(pipe.fds[0], pipe.devNull);
  TerminalKeys keys(pipe.fds[0], vt::KeyDecoder::LineEnds::terminal, session);
  EXPECT_FALSE(keys.breakPending());
  ::raise(SIGINT);  // while not reading: recorded, the process goes on
  EXPECT_TRUE(keys.breakPending());
  EXPECT_FALSE(keys.breakPending());

  std::thread interrupter([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ::kill(::getpid(), SIGINT);
  });
  const Key k = keys.next();  // nothing is typed: only the signal can end this wait
  interrupter.join();
  EXPECT_EQ(k.kind, Key::Kind::breakKey);
}

TEST(TerminalSession, TerminationSignalRestoresTheTerminalAndEndsTheProcess) {
  for (const int signal : {SIGTERM, SIGHUP}) {
    Pty pty;
    termios before{};
    ::tcgetattr(pty.slave, &before);
    const pid_t child = ::fork();
    if (child == 0) {
      TerminalSession session(pty.slave, pty.slave);
      session.setLeaveSequence("BYE");
      ::raise(signal);
      std::_Exit(0);  // not reached
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status)) << signal;
    if (WIFSIGNALED(status)) {
      EXPECT_EQ(WTERMSIG(status), signal);
    }
    termios after{};
    ::tcgetattr(pty.slave, &after);
    EXPECT_TRUE(sameModes(before, after)) << signal;
    EXPECT_EQ(pty.drain(),
              "\x18"
              "BYE");
  }
}

// A program that ends in order takes the first SIGTERM, SIGHUP or SIGQUIT
// as a request: it goes on until it looks (checkEnd), and then ends by that
// signal. A second signal, or the deadline, ends it at once; SIGABRT is
// never a request.
TEST(TerminalSession, EndSignalsInOrderAreRequestsWithADeadline) {
  enum class Then { endInOrder, secondSignal, deadline };
  const struct {
    int signal;
    Then then;
    int endsBy;
    const char* name;
  } cases[] = {
      {SIGTERM, Then::endInOrder, SIGTERM, "SIGTERM"},
      {SIGHUP, Then::endInOrder, SIGHUP, "SIGHUP"},
      {SIGQUIT, Then::endInOrder, SIGQUIT, "SIGQUIT"},
      {SIGTERM, Then::secondSignal, SIGHUP, "SIGTERM, then SIGHUP"},
      {SIGHUP, Then::deadline, SIGHUP, "SIGHUP, then nothing for the deadline"},
      {SIGABRT, Then::endInOrder, SIGABRT, "SIGABRT"},
  };
  for (const auto& c : cases) {
    Pty pty;
    termios before{};
    ::tcgetattr(pty.slave, &before);
    const pid_t child = ::fork();
    if (child == 0) {
      const rlimit noCore{0, 0};  // SIGQUIT and SIGABRT would dump one
      ::setrlimit(RLIMIT_CORE, &noCore);
      TerminalSession session(pty.slave, pty.slave);
      session.endSignalsInOrder(1);
      session.setLeaveSequence("BYE");
      ::raise(c.signal);
      // Still here: the request waits to be taken up.
      if (c.then == Then::secondSignal) ::raise(SIGHUP);
      if (c.then == Then::deadline) ::sleep(10);
      try {
        session.checkEnd();
        std::_Exit(1);
      } catch (const ProgramExit& exit) {
        if (exit.code != 128 + c.signal) std::_Exit(2);
      }
      session.endIfSignalled();
      std::_Exit(3);  // not reached
    }
    const auto start = std::chrono::steady_clock::now();
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status)) << c.name << ": exit " << WEXITSTATUS(status);
    if (WIFSIGNALED(status)) {
      EXPECT_EQ(WTERMSIG(status), c.endsBy) << c.name;
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << c.name;
    termios after{};
    ::tcgetattr(pty.slave, &after);
    EXPECT_TRUE(sameModes(before, after)) << c.name;
    EXPECT_EQ(pty.drain(),
              "\x18"
              "BYE")
        << c.name;
  }
}

TEST(TerminalSession, CtrlZWithoutJobControlKeepsTheProgramRunningInRawMode) {
  Pty pty;
  const pid_t child = ::fork();
  if (child == 0) {
    ::setsid();  // an orphaned process group: the system will not stop it
    TerminalSession session(pty.slave, pty.slave);
    ::raise(SIGTSTP);
    termios now{};
    ::tcgetattr(pty.slave, &now);
    const bool raw = (now.c_lflag & ICANON) == 0;
    std::_Exit(raw && !session.outputSuspended() && session.takeResume() ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "raw mode back, drawing on, a redraw requested";
}

}  // namespace
}  // namespace common::posix
