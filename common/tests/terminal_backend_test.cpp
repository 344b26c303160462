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
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "common/errors.h"
#include "common/posix/ansi_terminal.h"
#include "common/posix/terminal_keys.h"
#include "common/posix/terminal_session.h"
#include "common/posix/terminfo.h"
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

// A list of counts with the stops that suit it (a count's tens digit), as a
// program lists its results.
TabStops countStops() {
  TabStops stops;
  for (int x = 2; x <= 75; x += 5) stops.set(x);
  return stops;
}
std::vector<int> countStopColumns() {
  std::vector<int> columns;
  for (int x = 2; x <= 75; x += 5) columns.push_back(x);
  return columns;
}
void writeCounts(Screen& screen, int seed) {
  screen.gotoXY(1, 1);
  for (int i = 0; i < 15 * 10; ++i)
    for (char c : std::to_string(100 + (i * 37 + seed * 11) % 50) + ", ") screen.write(static_cast<char32_t>(c));
}

constexpr TerminalCapabilities tabTerminal{.backgroundColourErase = true, .tabStops = true};

// The program's stops only while the terminal is exactly 80 columns wide;
// its own come back when the window gets wider or too small and at the
// end, and stay beyond column 80.
TEST(AnsiTerminal, TabStopsOnlyAtEightyColumnsAndTheTerminalsOwnAfter) {
  Pty pty;
  TerminalSession session(pty.slave, pty.slave);
  AnsiTerminal terminal(pty.slave, session, tabTerminal);
  Screen screen;
  VtScreen shown;
  terminal.attach(screen);
  terminal.setTabStops(countStops());
  writeCounts(screen, 1);
  terminal.present(screen);
  shown.feed(pty.drain());
  writeCounts(screen, 2);
  terminal.present(screen);
  const std::string page = pty.drain();
  shown.feed(page);
  EXPECT_NE(page.find('\t'), std::string::npos) << "the new counts drawn with HT";
  EXPECT_EQ(shown.differencesFrom(screen), "");
  EXPECT_EQ(shown.tabStops(), countStopColumns());

  struct Step {
    int columns, rows;
    std::vector<int> stops;
  };
  const Step steps[] = {
      {100, 30, VtScreen::defaultTabStops(100)},
      {80, 25, countStopColumns()},
      {60, 20, VtScreen::defaultTabStops(60)},
      {80, 25, countStopColumns()},
  };
  for (const Step& step : steps) {
    pty.resize(step.columns, step.rows);
    shown.resize(step.columns, step.rows);
    ::raise(SIGWINCH);
    terminal.update();
    shown.feed(pty.drain());
    EXPECT_EQ(shown.tabStops(), step.stops) << step.columns;
    if (step.columns >= 80) {
      EXPECT_EQ(shown.differencesFrom(screen), "") << step.columns;
    }
  }
  terminal.finish(screen);
  shown.feed(pty.drain());
  EXPECT_TRUE(shown.problems.empty()) << shown.problems.front();
  EXPECT_EQ(shown.tabStops(), VtScreen::defaultTabStops(80));
  shown.resize(200, 25);
  EXPECT_EQ(shown.tabStops(), VtScreen::defaultTabStops(200)) << "the stops beyond column 80 never touched";
}

// Ctrl-Z and a signal that ends the program hand the terminal back with
// its own stops; a resumed program sets its own again.
TEST(AnsiTerminal, TabStopsComeBackAtCtrlZAndAtASignalThatEndsTheProgram) {
  Pty pty;
  Screen screen;
  writeCounts(screen, 1);
  const pid_t child = ::fork();
  if (child == 0) {
    ::setsid();  // an orphaned process group: Ctrl-Z does not stop it
    TerminalSession session(pty.slave, pty.slave);
    AnsiTerminal terminal(pty.slave, session, tabTerminal);
    terminal.attach(screen);
    terminal.setTabStops(countStops());
    terminal.present(screen);
    ::raise(SIGTSTP);
    writeCounts(screen, 2);
    terminal.present(screen);  // resumed: drawn again
    ::raise(SIGTERM);
    std::_Exit(0);  // not reached
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status));
  const std::string out = pty.drain();
  // Each leave begins with CAN; the first one ends with the cursor below
  // the program's rows, before the drawing after the resume.
  const std::size_t stop = out.find('\x18');
  const std::size_t end = out.find('\x18', stop + 1);
  ASSERT_NE(end, std::string::npos);
  const std::size_t leaveEnd = out.find("\r\n", out.find("\x1b[?7h", stop));
  ASSERT_LT(leaveEnd, end);
  VtScreen shown;
  shown.feed(out.substr(0, stop));
  EXPECT_EQ(shown.tabStops(), countStopColumns()) << "set when drawing began";
  shown.feed(out.substr(stop, leaveEnd + 2 - stop));
  EXPECT_EQ(shown.tabStops(), VtScreen::defaultTabStops(80)) << "Ctrl-Z";
  Screen second;
  writeCounts(second, 1);
  writeCounts(second, 2);
  shown.feed(out.substr(leaveEnd + 2, end - leaveEnd - 2));
  EXPECT_EQ(shown.tabStops(), countStopColumns()) << "resumed";
  EXPECT_EQ(shown.differencesFrom(second), "");
  shown.feed(out.substr(end));
  EXPECT_EQ(shown.tabStops(), VtScreen::defaultTabStops(80)) << "SIGTERM";
  EXPECT_TRUE(shown.problems.empty()) << shown.problems.front();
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
  TerminalKeys keys(pipe.fds[0], KeyDecoder::LineEnds::stream, session);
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
  TerminalKeys keys(pipe.fds[0], KeyDecoder::LineEnds::terminal, session);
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
  TerminalKeys keys(pipe.fds[0], KeyDecoder::LineEnds::terminal, session);
  pipe.send("\x1b");
  const Key k = keys.next();  // returns without any further byte
  EXPECT_EQ(k.kind, Key::Kind::character);
  EXPECT_EQ(k.ch, 27u);
}

TEST(TerminalKeys, CtrlCWakesAWaitingReadAndIsRecordedOtherwise) {
  PipeKeys pipe;
  TerminalSession session(pipe.fds[0], pipe.devNull);
  TerminalKeys keys(pipe.fds[0], KeyDecoder::LineEnds::terminal, session);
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
