// The system console in a real terminal emulator (tmux, 80 x 25) and with
// pipes instead of a terminal, through a small demo program.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "common/testing/stub_lp.h"
#include "common/testing/test_console.h"
#include "common/testing/tmux_session.h"

// POSIX leaves this declaration to the program; PipedRun hands it to posix_spawn so that the demo
// inherits the test's environment.
extern char** environ;

namespace common::testing {
namespace {

// Each test starts this program with a scenario name as its one argument.
const std::string demo = CONSOLE_DEMO;

// The screen was handed back: same terminal modes as before the program.
void expectTerminalRestored(TmuxSession& tmux) {
  // Without this check two empty readings would compare equal and prove nothing. Call the function
  // after waitForExit, when there is a state after the program to compare.
  EXPECT_FALSE(tmux.sttyBefore().empty());
  EXPECT_EQ(tmux.sttyAfter(), tmux.sttyBefore());
}

TEST(TerminalEndToEnd, ColoursAndPromptBelowTheLastRow) {
  TmuxSession tmux;
  ASSERT_TRUE(tmux.start({demo, "colours"}));
  ASSERT_TRUE(tmux.waitForText("Taste drücken")) << tmux.screenText();
  // Rows and columns count from 1 in row, attributeRuns and cursor, but capture is indexed from 0.
  EXPECT_EQ(tmux.row(1), "Farben");
  // Runs are written as attribute in hex, a star and the number of cells: 07*80 is a whole row of
  // light grey on black.
  EXPECT_EQ(tmux.attributeRuns(1), "07*80");
  for (int background = 0; background < 8; ++background) {
    // Sixteen X in the foregrounds 0-15 on this background, then blanks.
    std::string expected;
    int last = -1, count = 0;
    // Appends the finished run to expected. With count still 0, before the first cell, there is
    // nothing to write.
    auto flush = [&] {
      if (count == 0) return;
      char piece[16];
      std::snprintf(piece, sizeof piece, "%s%02X*%d", expected.empty() ? "" : " ", last, count);
      expected += piece;
    };
    for (int x = 0; x < 80; ++x) {
      // The background is the high hex digit and the foreground the low one. On background 1 the
      // runs are 10*1, 11*1 and so on to 1F*1, then 07*64.
      const int attr = x < 16 ? (background << 4) | x : 0x07;
      if (attr != last) {
        flush();
        last = attr;
        count = 0;
      }
      ++count;
    }
    // The loop writes a run when the next one begins, so the last run, the 64 blanks, needs its
    // own call.
    flush();
    EXPECT_EQ(tmux.row(3 + background), "XXXXXXXXXXXXXXXX");
    EXPECT_EQ(tmux.attributeRuns(3 + background), expected) << "background " << background;
  }
  EXPECT_EQ(tmux.attributeRuns(12), "9E*7 07*73") << "blinking yellow on blue";
  // Index 11 is row 12. The 9 in 9E is the blink bit plus background 1, and the capture must show
  // it as blinking, not as a bright background.
  EXPECT_TRUE(tmux.capture()[11][0].blink);
  EXPECT_EQ(tmux.attributeRuns(14), "0F*4 07*76") << "high video";
  tmux.sendKeys({"x"});
  EXPECT_EQ(tmux.waitForExit(), 0);
  expectTerminalRestored(tmux);
  EXPECT_EQ(tmux.row(20), "Taste drücken") << "the screen stays as the program left it";
  EXPECT_EQ(tmux.cursor(), std::make_pair(1, 21)) << "the shell continues below the last row used";
  EXPECT_EQ(tmux.attributeRuns(20), "07*80");
  EXPECT_EQ(tmux.attributeRuns(21), "07*80") << "the rows below keep the program's colours";
  tmux.sendText("ls");  // echoed by the terminal as the shell would show it
  ASSERT_TRUE(tmux.waitForRow(21, "ls"));
  // A foreground of -1 is the terminal's own default colour, as opposed to the program's 07.
  EXPECT_EQ(tmux.capture()[20][0].fg, -1) << "attributes reset for the shell";
}

TEST(TerminalEndToEnd, WrapAtColumnEightyAndScrollFromRowTwentyFive) {
  TmuxSession tmux;
  ASSERT_TRUE(tmux.start({demo, "wrap"}));
  ASSERT_TRUE(tmux.waitForText("Ende")) << tmux.screenText();
  // 74 blanks and ABCDEF fill row 2 up to column 80, so GHIJ continues on row 3. With the 20 empty
  // rows 4 to 23, the Z in column 80 of row 24 and Ende, the text has 25 rows.
  std::string expected = "\n" + std::string(74, ' ') + "ABCDEF\nGHIJ\n";
  for (int y = 4; y <= 23; ++y) expected += "\n";
  expected += std::string(79, ' ') + "Z\nEnde\n";
  EXPECT_EQ(tmux.screenText(), expected);
  // Cursor positions are column first, then row: just after the four letters of Ende on row 25.
  EXPECT_EQ(tmux.cursor(), std::make_pair(5, 25));
  tmux.sendKeys({"Enter"});
  EXPECT_EQ(tmux.waitForExit(), 0);
  expectTerminalRestored(tmux);
  // Row 25 was used: the terminal scrolls once so the prompt stands below it.
  EXPECT_EQ(tmux.row(24), "Ende");
  EXPECT_EQ(tmux.cursor(), std::make_pair(1, 25));

  TmuxSession scrolling;
  ASSERT_TRUE(scrolling.start({demo, "scroll"}));
  ASSERT_TRUE(scrolling.waitForText("fertig"));
  std::string rows;
  // 40 lines and fertig make 41 rows, so the first 16 have left the screen and 17 to 40 fill rows
  // 1 to 24.
  for (int i = 17; i <= 40; ++i) rows += "Zeile " + std::to_string(i) + "\n";
  EXPECT_EQ(scrolling.screenText(), rows + "fertig\n");
  scrolling.sendKeys({"Enter"});
  EXPECT_EQ(scrolling.waitForExit(), 0);
}

TEST(TerminalEndToEnd, LargerTerminalShowsTheScreenInItsTopLeftCorner) {
  TmuxSession::Options options;
  options.columns = 100;
  options.rows = 30;
  TmuxSession tmux(options);
  ASSERT_TRUE(tmux.start({demo, "wrap"}));
  ASSERT_TRUE(tmux.waitForText("Ende")) << tmux.screenText();
  // Wrapped at column 80, scrolled within rows 1 to 25.
  EXPECT_EQ(tmux.row(2), std::string(74, ' ') + "ABCDEF");
  EXPECT_EQ(tmux.row(3), "GHIJ");
  EXPECT_EQ(tmux.row(24), std::string(79, ' ') + "Z");
  EXPECT_EQ(tmux.row(25), "Ende");
  for (int y = 26; y <= 30; ++y) EXPECT_EQ(tmux.row(y), "") << y;
  // The 20 columns to the right of the program's 80 have no colours of its own, shown as two
  // dashes.
  EXPECT_EQ(tmux.attributeRuns(1), "07*80 --*20");
  tmux.sendKeys({"Enter"});
  EXPECT_EQ(tmux.waitForExit(), 0);
  // Row 26 exists here, so the prompt goes below without the scroll that a 25-row terminal needs.
  EXPECT_EQ(tmux.cursor(), std::make_pair(1, 26));
  expectTerminalRestored(tmux);
}

TEST(TerminalEndToEnd, LineInputWithUmlautsBackspaceAndEsc) {
  TmuxSession tmux;
  ASSERT_TRUE(tmux.start({demo, "line"}));
  ASSERT_TRUE(tmux.waitForText("Zahl:"));
  tmux.sendText("abc");
  ASSERT_TRUE(tmux.waitForRow(1, "Zahl: abc"));
  tmux.sendKeys({"Escape"});  // clears the line typed so far
  // Waiting for the cleared row also keeps the Esc apart from the text sent next, since key
  // sequences begin with the same byte.
  ASSERT_TRUE(tmux.waitForRow(1, "Zahl:"));
  // The number read gives 42 despite the leading blanks, and the x after it must not turn up in
  // the text read next.
  tmux.sendText("  42 x");
  tmux.sendKeys({"Enter"});
  ASSERT_TRUE(tmux.waitForText("Text:"));
  tmux.sendText("Gx");
  tmux.sendKeys({"BSpace"});
  tmux.sendText("röße ändern");
  ASSERT_TRUE(tmux.waitForRow(2, "Text: Größe ändern"));
  tmux.sendKeys({"Enter"});
  ASSERT_TRUE(tmux.waitForText("Taste:"));
  EXPECT_EQ(tmux.row(3), "n=42");
  // The ten characters take 13 bytes in UTF-8, as ö, ß and ä have two each, so a limit counted in
  // bytes would cut the text earlier.
  EXPECT_EQ(tmux.row(4), "s=[Größe ände]") << "an umlaut is one character of the ten";
  tmux.sendKeys({"F5"});
  ASSERT_TRUE(tmux.waitForRow(5, "Taste: #0 #63"));
  tmux.sendKeys({"Enter"});
  EXPECT_EQ(tmux.waitForExit(), 0);
  expectTerminalRestored(tmux);
}

TEST(TerminalEndToEnd, KeysGiveTheirCodes) {
  TmuxSession tmux;
  ASSERT_TRUE(tmux.start({demo, "keys"}));
  struct Press {
    const char* key;
    const char* shown;
  };
  // Keys without a character give two codes, a zero and then the scan code; the others give one,
  // such as 228 for ä, its Unicode code point.
  const Press presses[] = {
      {"F1", "#0 #59"},   {"F2", "#0 #60"},   {"F3", "#0 #61"},    {"F4", "#0 #62"},   {"F5", "#0 #63"},
      {"F6", "#0 #64"},   {"F7", "#0 #65"},   {"F8", "#0 #66"},    {"F9", "#0 #67"},   {"F10", "#0 #68"},
      {"Home", "#0 #71"}, {"Up", "#0 #72"},   {"PPage", "#0 #73"}, {"Left", "#0 #75"}, {"Right", "#0 #77"},
      {"End", "#0 #79"},  {"Down", "#0 #80"}, {"NPage", "#0 #81"}, {"IC", "#0 #82"},   {"DC", "#0 #83"},
      {"BSpace", "#8"},   {"Enter", "#13"},   {"Tab", "#9"},       {"ä", "#228"},      {"Escape", "#27"},
  };
  int row = 1;
  for (const Press& p : presses) {
    // Each key waits for its prompt, so that an answer cannot be matched with the wrong key.
    ASSERT_TRUE(tmux.waitForRow(row, "Taste:")) << "before " << p.key << "\n" << tmux.screenText();
    tmux.sendKeys({p.key});
    // The line end after the answer scrolls once the prompt is on row 25.
    const int shownRow = row < 25 ? row : 24;
    ASSERT_TRUE(tmux.waitForRow(shownRow, std::string("Taste: ") + p.shown)) << p.key << "\n" << tmux.screenText();
    // The row stops at 25. The 25th key, Escape, is asked for there and its answer is looked up on
    // row 24.
    row = row < 25 ? row + 1 : 25;
  }
  tmux.sendKeys({"q"});
  EXPECT_EQ(tmux.waitForExit(), 0);
  expectTerminalRestored(tmux);
}

TEST(TerminalEndToEnd, CtrlCEndsWith255AndRestoresTheTerminal) {
  TmuxSession waiting;
  ASSERT_TRUE(waiting.start({demo, "wait"}));
  ASSERT_TRUE(waiting.waitForText("Warte"));
  waiting.sendKeys({"C-c"});
  EXPECT_EQ(waiting.waitForExit(), 255);
  EXPECT_EQ(waiting.row(1), "Warte^C");
  EXPECT_EQ(waiting.cursor(), std::make_pair(1, 2));
  expectTerminalRestored(waiting);

  TmuxSession computing;  // no key read: the next screen output sees the request
  ASSERT_TRUE(computing.start({demo, "count"}));
  ASSERT_TRUE(computing.waitForText("Zähle"));
  computing.sendKeys({"C-c"});
  EXPECT_EQ(computing.waitForExit(), 255);
  // The program is stopped at whatever output comes next, so the place of the ^C is not fixed and
  // the whole screen is searched.
  EXPECT_NE(computing.screenText().find("^C"), std::string::npos);
  expectTerminalRestored(computing);
}

TEST(TerminalEndToEnd, TerminationSignalsRestoreTheTerminal) {
  for (const int signal : {SIGTERM, SIGHUP}) {
    TmuxSession tmux;
    ASSERT_TRUE(tmux.start({demo, "count"}));
    ASSERT_TRUE(tmux.waitForText("Zähle"));
    tmux.signalProgram(signal);
    // A shell reports a program ended by a signal as 128 plus its number: 143 for SIGTERM, 129 for
    // SIGHUP.
    EXPECT_EQ(tmux.waitForExit(), 128 + signal);
    expectTerminalRestored(tmux);
    EXPECT_EQ(tmux.row(1), "Zähle") << "the screen stays";
    EXPECT_EQ(tmux.cursor().first, 1);
    EXPECT_EQ(tmux.cursor().second, 6) << "below the program's last row";
  }
}

TEST(TerminalEndToEnd, CtrlZSuspendsWithTheTerminalRestoredAndResumeRedraws) {
  TmuxSession tmux;
  ASSERT_TRUE(tmux.start({demo, "wait"}));
  ASSERT_TRUE(tmux.waitForText("Warte"));
  const std::string before = tmux.sttyBefore();
  tmux.sendKeys({"C-z"});
  // The third field of the stat file is the process state, and T means stopped by a signal.
  // Splitting at blanks relies on a program name without any.
  auto stopped = [&] {
    std::ifstream stat("/proc/" + std::to_string(tmux.programPid()) + "/stat");
    std::string pid, name, state;
    stat >> pid >> name >> state;
    return state == "T";
  };
  ASSERT_TRUE(tmux.waitUntil(stopped));
  EXPECT_EQ(tmux.sttyNow(), before) << "the terminal is usable while the program is stopped";
  tmux.sendText("xyz");  // echoed by the terminal in its normal mode
  ASSERT_TRUE(tmux.waitForText("xyz"));
  tmux.signalProgram(SIGCONT);
  // The echoed xyz came from the terminal and is not part of the program's screen, so its
  // disappearance shows that everything was redrawn.
  ASSERT_TRUE(tmux.waitUntil([&] { return tmux.screenText().find("xyz") == std::string::npos; }))
      << "the whole screen is drawn again\n"
      << tmux.screenText();
  // The x typed meanwhile is read as a key without Enter once raw mode is
  // back; another key in case the terminal dropped it.
  tmux.sendKeys({"k"});
  EXPECT_EQ(tmux.waitForExit(), 0);
  EXPECT_EQ(tmux.row(1), "Warte - weiter");
  expectTerminalRestored(tmux);
}

TEST(TerminalEndToEnd, SmallTerminalAsksForALargerWindow) {
  TmuxSession::Options options;
  options.columns = 60;
  options.rows = 20;
  TmuxSession tmux(options);
  ASSERT_TRUE(tmux.start({demo, "ready"}));
  ASSERT_TRUE(tmux.waitForText("Das Terminal ist zu klein (60 x 20).")) << tmux.screenText();
  EXPECT_EQ(tmux.row(3), "Bitte das Fenster vergrößern.");
  tmux.resize(80, 25);
  ASSERT_TRUE(tmux.waitForRow(1, "Bereit")) << tmux.screenText();
  // All 25 rows are compared, so nothing of the notice may remain.
  EXPECT_EQ(tmux.screenText(), "Bereit\n" + std::string(24, '\n'));
  tmux.sendKeys({"x"});
  EXPECT_EQ(tmux.waitForExit(), 0);
  expectTerminalRestored(tmux);
}

TEST(TerminalEndToEnd, WideCharactersKeepTheGrid) {
  TmuxSession tmux;
  ASSERT_TRUE(tmux.start({demo, "wide"}));
  ASSERT_TRUE(tmux.waitForText("D"));
  // A double-width character would take two cells and push the rest of the row along. One question
  // mark for each keeps B, C and D in columns 3, 5 and 7, with the cursor in column 8.
  EXPECT_EQ(tmux.row(1), "A?B?C?D");
  EXPECT_EQ(tmux.cursor(), std::make_pair(8, 1));
  tmux.sendKeys({"x"});
  EXPECT_EQ(tmux.waitForExit(), 0);
}

TEST(TerminalEndToEnd, ErrorLineAndItsExitCode) {
  TmuxSession tmux;
  ASSERT_TRUE(tmux.start({demo, "error"}));
  ASSERT_TRUE(tmux.waitForText("Zahl:"));
  tmux.sendText("0,5");
  tmux.sendKeys({"Enter"});
  // The exit code is the number of the runtime error; the comma makes the input no valid number.
  EXPECT_EQ(tmux.waitForExit(), 106);
  EXPECT_EQ(tmux.row(1), "Zahl: 0,5");
  EXPECT_EQ(tmux.row(2), "Runtime error 106 at 0001:0001.");
  expectTerminalRestored(tmux);
}

TEST(TerminalEndToEnd, PrinterJobGoesToLp) {
  // Declared before the session and therefore destroyed after it, so the stub outlives the program
  // that calls it.
  StubLp lp;
  TmuxSession::Options options;
  options.pathPrefix = {lp.dir()};
  TmuxSession tmux(options);
  ASSERT_TRUE(tmux.start({demo, "print"}));
  ASSERT_TRUE(tmux.waitForText("gedruckt")) << tmux.screenText();
  EXPECT_EQ(lp.job(0), "Bericht äöü\r\nZeile 2\r\n");
  EXPECT_EQ(tmux.row(2), "") << "nothing of lp on the screen";
  tmux.sendKeys({"x"});
  EXPECT_EQ(tmux.waitForExit(), 0);

  StubLp failing("fail");
  options.pathPrefix = {failing.dir()};
  TmuxSession failed(options);
  ASSERT_TRUE(failed.start({demo, "print"}));
  // There is no text to wait for and no key to send: the failed job ends the program by itself.
  EXPECT_EQ(failed.waitForExit(), 160);
  EXPECT_EQ(failed.row(1), "Runtime error 160 at 0002:0003.");
  expectTerminalRestored(failed);
}

// The demo with pipes for standard input and output instead of a terminal.
struct PipedRun {
  explicit PipedRun(const std::string& scenario) {
    int in[2], out[2];
    // With O_CLOEXEC the demo does not inherit the test's ends. If it held the write end of its
    // own input, it would never see that input end. The copies made by dup2 do not carry the flag
    // and stay open.
    EXPECT_EQ(::pipe2(in, O_CLOEXEC), 0);
    EXPECT_EQ(::pipe2(out, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    // Standard error is not redirected, so what the demo writes there stays out of the record.
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    std::string name = demo;
    // The argument array wants pointers to writable characters, hence the local copies.
    std::string arg = scenario;
    char* argv[] = {name.data(), arg.data(), nullptr};
    EXPECT_EQ(::posix_spawn(&pid, demo.c_str(), &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    input = in[1];
    // The test's copy of out[1] has to be closed by now: while a write end is open, the read loop
    // in finish cannot reach the end of the output.
    output = out[0];
  }
  ~PipedRun() {
    // After endInput the value is -1, which keeps the descriptor from being closed twice.
    if (input >= 0) ::close(input);
    ::close(output);
  }
  // The texts are far smaller than a pipe's buffer, so one write is expected to take them whole.
  void send(std::string_view s) { EXPECT_EQ(::write(input, s.data(), s.size()), ssize_t(s.size())); }
  void endInput() {
    ::close(input);
    input = -1;
  }
  // Reads the output until the program has closed it, then its exit code.
  int finish(std::string& record) {
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(output, buffer, sizeof buffer)) > 0) record.append(buffer, static_cast<std::size_t>(n));
    // The wait comes after the reading: a program blocked on a full output pipe would not exit,
    // and both sides would wait for each other.
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Death by a signal is reported in the shell's manner, so it stands apart from the demo's own
    // 255.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  pid_t pid = 0;
  int input = -1;
  int output = -1;
};

TEST(PipedEndToEnd, KeysFromTheStreamAndAPlainTextRecord) {
  PipedRun run("line");
  // The first line ends in CR LF and the second in LF, and each counts as one Enter. The q has no
  // line end and still arrives as a key, code 113.
  run.send("  42\r\nGröße ändern\nq");
  run.endInput();
  std::string record;
  EXPECT_EQ(run.finish(record), 254) << "the input ended while the program waited";
  EXPECT_EQ(record,
            "Zahl:   42\n"
            "Text: Größe ändern\n"
            "n=42\n"
            "s=[Größe ände]\n"
            "Taste: #113\n")
      << "the notice goes to standard error";
}

TEST(PipedEndToEnd, CtrlCWakesAReadOnAnOpenPipe) {
  // The input is left open until the run is destroyed, so only the signal can end the wait for a
  // key.
  PipedRun run("wait");
  // Once it catches SIGINT and sleeps, the program waits for a key.
  auto waiting = [&] {
    std::ifstream status("/proc/" + std::to_string(run.pid) + "/status");
    std::string line;
    bool sleeping = false, catches = false;
    while (std::getline(status, line)) {
      if (line.rfind("State:", 0) == 0) sleeping = line.find("S (sleeping)") != std::string::npos;
      // SigCgt is a hexadecimal mask in which bit n - 1 stands for signal n: SIGINT is 2, so bit 1
      // is tested. A signal sent before the handler is in place would kill the demo and give 130
      // instead of 255.
      if (line.rfind("SigCgt:", 0) == 0) catches = (std::stoull(line.substr(7), nullptr, 16) >> (SIGINT - 1)) & 1;
    }
    return sleeping && catches;
  };
  // At most 3000 pauses of 10 ms, about 30 seconds; the check that follows fails the test if the
  // demo is still not waiting.
  for (int i = 0; i < 3000 && !waiting(); ++i) ::usleep(10000);
  ASSERT_TRUE(waiting());
  ::kill(run.pid, SIGINT);
  std::string record;
  EXPECT_EQ(run.finish(record), 255);
  EXPECT_EQ(record, "Warte^C\n");
}

TEST(PipedEndToEnd, ScrolledRowsAndTheFinalScreen) {
  PipedRun run("scroll");
  // The key for the final wait is sent ahead and stays in the pipe until the demo reads it.
  run.send("\n");
  std::string record;
  EXPECT_EQ(run.finish(record), 0);
  std::string expected;
  // All 40 lines are expected, including the 16 that scroll off the screen in a terminal.
  for (int i = 1; i <= 40; ++i) expected += "Zeile " + std::to_string(i) + "\n";
  EXPECT_EQ(record, expected + "fertig\n");
}

}  // namespace
}  // namespace common::testing
