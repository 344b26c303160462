#include "common/posix/text_record.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "common/console.h"
#include "common/doubles/capture_printer.h"
#include "common/doubles/scripted_keys.h"
#include "common/testing/dumb_terminal.h"

namespace common::posix {
namespace {

using testing::DumbTerminal;

// A console whose screen goes to a plain-text record in a temporary file.
struct RecordedConsole {
  explicit RecordedConsole(std::string_view script = {}) : file(std::tmpfile()), keys(script), terminal(fileno(file)) {
    terminal.attach(console.screen());
  }
  ~RecordedConsole() { std::fclose(file); }
  std::string record() {
    std::string out;
    std::rewind(file);
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) out.append(buffer, n);
    return out;
  }
  void lines(int from, int to) {
    for (int i = from; i <= to; ++i) console.writeLine(U"Zeile " + integerToText(i, 0));
  }
  FILE* file;
  ScriptedKeys keys;
  TextRecordTerminal terminal;
  CapturePrinter printer;
  Console console{keys, terminal, printer};
  int run(const std::function<void()>& body) { return console.run(body); }
};

TEST(TextRecord, FinalScreenRightTrimmedWithoutTrailingEmptyRows) {
  RecordedConsole t;
  EXPECT_EQ(t.run([&] {
    t.console.writeLine(U"Binomialverteilung   ");
    t.console.writeLine();
    t.console.gotoXY(10, 4);
    t.console.write(U"n =    20  äöü");
  }),
            0);
  EXPECT_EQ(t.record(), "Binomialverteilung\n\n\n         n =    20  äöü\n");
}

// A row's last character at any column, blocks of cells included, and a
// character beyond ASCII (two, three and four bytes) anywhere in the row.
TEST(TextRecord, RowsEndAtTheirLastCharacterWhateverItIs) {
  for (const int column : {1, 2, 15, 16, 17, 32, 33, 48, 49, 64, 65, 79, 80}) {
    for (const char32_t last : {U'x', U'\u00E4', U'\u20AC', U'\U0001F600'}) {
      RecordedConsole t;
      t.run([&] {
        t.console.gotoXY(column, 1);
        t.console.write(Text(1, last));
        t.console.gotoXY(1, 2);
        t.console.write(U"a");
      });
      EXPECT_EQ(t.record(), std::string(static_cast<std::size_t>(column - 1), ' ') + toUtf8(Text(1, last)) + "\na\n")
          << column << " " << static_cast<std::uint32_t>(last);
    }
  }
}

TEST(TextRecord, FinalScreenEndsWithTheEmptyRowsAboveTheCursor) {
  // The rows the program left empty for what follows are part of what the
  // screen showed; an empty row under the cursor is not.
  RecordedConsole t;
  EXPECT_EQ(t.run([&] {
    t.console.writeLine(U"y");
    t.console.writeLine();
    t.console.writeLine();
  }),
            0);
  EXPECT_EQ(t.record(), "y\n\n\n");
}

TEST(TextRecord, ScrolledRowsComeFirstInOrder) {
  RecordedConsole t;
  t.console.run([&] { t.lines(1, 30); });
  std::string expected;
  for (int i = 1; i <= 30; ++i) expected += "Zeile " + std::to_string(i) + "\n";
  EXPECT_EQ(t.record(), expected);
}

TEST(TextRecord, FormFeedBetweenClearedScreens) {
  RecordedConsole t;
  t.console.run([&] {
    t.console.clearScreen();  // the blank screen at the start starts no page
    t.lines(1, 2);
    t.console.clearScreen();
    t.lines(3, 3);
    t.console.clearScreen();
    t.console.clearScreen();  // an empty screen cleared again: no empty page
    t.lines(4, 4);
  });
  EXPECT_EQ(t.record(), "Zeile 1\nZeile 2\n\fZeile 3\n\fZeile 4\n");
}

TEST(TextRecord, NoFormFeedWhenTheLastScreenStaysEmpty) {
  RecordedConsole t;
  t.console.run([&] {
    t.lines(1, 1);
    t.console.clearScreen();
  });
  EXPECT_EQ(t.record(), "Zeile 1\n");
}

TEST(TextRecord, ReachesTheFileAtEveryFlush) {
  RecordedConsole t;
  t.console.setFlushInterval({});  // every write operation flushes
  t.console.run([&] {
    t.lines(1, 25);
    // The row that scrolled off is in the file before the program ends.
    EXPECT_EQ(t.record(), "Zeile 1\n");
  });
}

TEST(TextRecord, AHeldRecordWaitsForTheEndAndIsThenWhole) {
  RecordedConsole t;
  t.terminal.holdUntilEnd();
  t.console.setFlushInterval({});
  EXPECT_EQ(t.run([&] {
    t.lines(1, 26);
    EXPECT_EQ(t.record(), "") << "nothing before the end";
    t.console.endProgram(0);
  }),
            0);
  EXPECT_EQ(t.record(), "");
  EXPECT_EQ(t.terminal.writeHeld(), 0);
  std::string whole;
  for (int i = 1; i <= 26; ++i) whole += "Zeile " + std::to_string(i) + "\n";
  EXPECT_EQ(t.record(), whole);

  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  ::close(pipeFds[0]);  // the reader went away
  const auto previous = ::signal(SIGPIPE, SIG_IGN);
  TextRecordTerminal lost(pipeFds[1]);
  lost.holdUntilEnd();
  EXPECT_EQ(lost.writeHeld(), 0) << "nothing held, nothing written";
  Screen screen;
  lost.attach(screen);
  screen.write(U'x');
  EXPECT_EQ(lost.writeHeld(), EPIPE);
  ::signal(SIGPIPE, previous);
  ::close(pipeFds[1]);
}

// With no flush for the time, the record still reaches the file in pieces
// once it has grown to TextRecord::dueSize, the text kept never much more
// than a piece; a held record keeps all of it for the end.
TEST(TextRecord, GrownTextIsWrittenInPiecesUnlessHeld) {
  for (const bool held : {false, true}) {
    RecordedConsole t;
    if (held) t.terminal.holdUntilEnd();
    t.console.setFlushInterval(std::chrono::hours(1));
    std::string whole;
    for (int i = 1; i <= 4000; ++i) whole += "Zeile " + std::to_string(i) + "\n";
    EXPECT_EQ(t.run([&] {
      for (int i = 1; i <= 4000; i += 100) {
        t.lines(i, i + 99);
        // The rows that scrolled off so far: all but the screen's 24.
        const std::size_t scrolled = whole.find("Zeile " + std::to_string(i + 99 - 23) + "\n");
        const std::string file = t.record();
        ASSERT_EQ(file, whole.substr(0, file.size())) << held << " " << i;
        if (held) {
          ASSERT_EQ(file, "") << i;
        } else {
          ASSERT_LT(scrolled - file.size(), TextRecord::dueSize) << i;
        }
      }
    }),
              0);
    if (held) {
      EXPECT_EQ(t.terminal.writeHeld(), 0);
    }
    EXPECT_EQ(t.record(), whole) << held;
  }
}

TEST(TextRecord, InputEndNoticeStaysOutOfTheRecordAndTheErrorLineIsIn) {
  RecordedConsole ended("12\r");
  EXPECT_EQ(ended.run([&] {
    ended.console.write(U"Zahl: ");
    ended.console.readInteger();
    ended.console.skipRestOfLine();
    ended.console.write(U"Noch eine: ");
    ended.console.readInteger();
  }),
            inputEndedExitCode);
  EXPECT_EQ(ended.record(), "Zahl: 12\nNoch eine:\n");
  EXPECT_EQ(ended.console.notices(), "Die Eingabe ist zu Ende, bevor das Programm fertig war.\n");

  RecordedConsole malformed("0,5\r");
  EXPECT_EQ(malformed.run([&] { malformed.console.readReal(); }), 106);
  EXPECT_EQ(malformed.record(), "0,5\nRuntime error 106 at 0001:0002.\n");
}

// The open line of a terminal without cursor addressing, step by step: the
// bytes each change sends, and what a terminal that knows CR and LF only
// then shows.
TEST(OpenLine, ChangesGoBackWithCarriageReturnAndBlanksOnly) {
  struct Step {
    enum Kind { show, replace, clear } kind;
    Text cells;  // show: the row; replace: the record's lines
    std::size_t cursor = 0;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::string bytes;
  };
  const Case cases[] = {
      {"the row grows at the cursor: only the new text",
       {{Step::show, U"Ho: ", 4}, {Step::show, U"Ho: 0", 5}, {Step::show, U"Ho: 0.5", 7}, {Step::show, U"Ho: 0.5", 7}},
       "Ho: 0.5"},
      {"the row shrinks (Backspace): written again, a blank over the rest, the cursor put back",
       {{Step::show, U"n = 12", 6}, {Step::show, U"n = 1", 5}},
       "n = 12\rn = 1 \rn = 1"},
      {"a refused entry: wiped, the cursor on the row below, back behind the prompt, typed again",
       {{Step::show, U"n = 300", 7}, {Step::show, U"", 0}, {Step::show, U"n = ", 4}, {Step::show, U"n = 20", 6}},
       "n = 300\r       \rn = 20"},
      {"a refused entry wiped between two waits",
       {{Step::show, U"n = 300", 7}, {Step::show, U"n = ", 4}},
       "n = 300\rn =    \rn = "},
      {"the cursor before the end of the row's text",
       {{Step::show, U"   17", 0}, {Step::show, U"   18", 0}},
       "   17\r\r   18\r"},
      {"characters, not bytes, are blanked",
       {{Step::show, U"drücken", 7}, {Step::show, U"drü", 3}},
       "drücken\rdrü    \rdrü"},
      {"the row leaves the screen as it is shown",
       {{Step::show, U"Ho: 0.5", 7}, {Step::replace, U"Ho: 0.5\nH1: x\n", 0}},
       "Ho: 0.5\rHo: 0.5\r\nH1: x\r\n"},
      {"a shorter row takes the place of a longer text",
       {{Step::show, U"Bitte Taste drücken", 19}, {Step::replace, U"Ende\n", 0}},
       "Bitte Taste drücken\rEnde               \r\n"},
      {"a page starts on an empty line",
       {{Step::show, U"Taste", 5}, {Step::replace, U"\fZeile 3\n", 0}},
       "Taste\r     \r\fZeile 3\r\n"},
      {"nothing shown: the lines as they are",
       {{Step::replace, U"a\n\nb\n", 0}, {Step::show, U"", 0}},
       "a\r\n\r\nb\r\n"},
      {"blanked at the end", {{Step::show, U"Ho: ", 4}, {Step::clear, U"", 0}}, "Ho: \r    \r"},
  };
  for (const Case& c : cases) {
    OpenLine line;
    DumbTerminal terminal;
    std::string bytes;
    std::vector<std::string> recorded;
    for (const Step& step : c.steps) {
      std::string out;
      if (step.kind == Step::show) line.show(step.cells, step.cursor, out);
      if (step.kind == Step::replace) {
        line.replaceWith(toUtf8(step.cells), out);
        for (const std::string& l : testing::recordLines(toUtf8(step.cells))) recorded.push_back(l);
      }
      if (step.kind == Step::clear) line.clear(out);
      terminal.feed(out);
      bytes += out;
      EXPECT_EQ(terminal.lines(), recorded) << c.name << ": only the record's lines are complete";
      if (step.kind == Step::show) {
        Text shown = step.cells;
        while (!shown.empty() && shown.back() == U' ') shown.pop_back();
        EXPECT_EQ(terminal.openLine(), toUtf8(shown)) << c.name;
        EXPECT_EQ(terminal.column(), step.cursor) << c.name;
      } else {
        EXPECT_EQ(terminal.openLine(), "") << c.name;
        EXPECT_EQ(terminal.column(), 0u) << c.name;
        EXPECT_TRUE(line.empty()) << c.name;
      }
    }
    EXPECT_EQ(bytes, c.bytes) << c.name;
    EXPECT_EQ(terminal.problems(), U"") << c.name;
  }
}

// A dialog with a refused entry, Backspace, a progress number, scrolling,
// a cleared page and key waits, run with every write operation sent.
void dialog(Console& c) {
  c.clearScreen();
  c.writeLine(U"Simulationen");
  c.writeLine();
  c.write(U"Ho: ");
  (void)c.readString(10);
  c.skipRestOfLine();
  c.write(U"n = ");
  (void)c.readIntegerInPlace(1, 250);
  c.writeLine();
  for (int i = 1; i <= 30; ++i) {
    c.write(U"   " + integerToText(i, 0));
    c.gotoXY(1, c.whereY());
    c.writeLine(U"Zeile " + integerToText(i, 0));
  }
  c.write(U"Bitte Taste drücken ....");
  (void)c.readKey();
  c.clearScreen();
  c.writeLine(U"Ende der Tabelle");
  c.write(U"Noch einmal (j/n)? ");
  (void)c.readKey();
}

// On a terminal without cursor addressing, the row the cursor is on shows
// at every key wait, up to the cursor, and the whole stream leaves the
// lines of the record, nothing else.
TEST(TextRecord, ATerminalShowsTheCursorsRowAtEveryWaitAndKeepsTheRecordsLines) {
  const char* const script = "0.55{Backspace}\r300\r20\rxn";
  RecordedConsole file(script);
  file.console.setFlushInterval({});
  EXPECT_EQ(file.run([&] { dialog(file.console); }), 0);

  std::FILE* stream = std::tmpfile();
  WatchedKeys keys(script);
  TextRecordTerminal terminal(fileno(stream), true);
  CapturePrinter printer;
  Console console(keys, terminal, printer);
  console.setFlushInterval({});
  terminal.attach(console.screen());
  DumbTerminal shown;
  long read = 0;
  auto readStream = [&] {
    std::fseek(stream, read, SEEK_SET);
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, stream)) > 0; read += static_cast<long>(n))
      shown.feed(std::string_view(buffer, n));
  };
  int waits = 0;
  keys.onKey = [&] {
    ++waits;
    readStream();
    const Screen& screen = console.screen();
    std::string row;
    for (int x = 1; x <= screenColumns; ++x) appendUtf8(row, screen.cell(x, screen.whereY()).ch);
    row.erase(row.find_last_not_of(' ') + 1);
    EXPECT_EQ(shown.openLine(), row) << "wait " << waits;
    EXPECT_EQ(shown.column(), static_cast<std::size_t>(screen.whereX() - 1)) << "wait " << waits;
  };
  EXPECT_EQ(console.run([&] { dialog(console); }), 0);
  EXPECT_EQ(waits, 15);
  readStream();
  std::fclose(stream);
  const std::vector<std::string> lines = testing::recordLines(file.record());
  EXPECT_EQ(shown.lines(), lines);
  EXPECT_EQ(shown.openLine(), "");
  EXPECT_EQ(shown.column(), 0u);
  EXPECT_EQ(shown.problems(), U"");
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines.back(), "Noch einmal (j/n)?");
}

TEST(TextRecord, AFailedWriteStopsTheProgramWithTheSystemsErrorNumber) {
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  ::close(pipeFds[0]);  // the reader went away
  const int full = ::open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  struct Case {
    const char* name;
    int fd;
    int code;
    const char* notice;
  };
  const Case cases[] = {
      {"full device", full, ENOSPC, "Die Ausgabe ließ sich nicht schreiben: No space left on device.\n"},
      {"closed descriptor", -1, EBADF, "Die Ausgabe ließ sich nicht schreiben: Bad file descriptor.\n"},
      {"reader gone", pipeFds[1], EPIPE, ""},
  };
  // SIGPIPE is ignored by the programs, as here.
  struct sigaction ignore {
  }, previous{};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, &previous);
  for (const Case& c : cases) {
    ScriptedKeys keys;
    TextRecordTerminal terminal(c.fd);
    CapturePrinter printer;
    Console console(keys, terminal, printer);
    console.setFlushInterval({});  // every write operation flushes
    terminal.attach(console.screen());
    bool wentOn = false;
    const int code = console.run([&] {
      console.writeLine(U"Zeile");
      console.clearScreen();  // the first row for the record
      wentOn = true;
    });
    EXPECT_EQ(code, c.code) << c.name;
    EXPECT_FALSE(wentOn) << c.name << ": the program ends at the failed write";
    EXPECT_EQ(console.notices(), c.notice) << c.name;
  }
  // A write that fails only at the end (the final screen) is no normal end either.
  ScriptedKeys keys;
  TextRecordTerminal terminal(full);
  CapturePrinter printer;
  Console console(keys, terminal, printer);
  terminal.attach(console.screen());
  EXPECT_EQ(console.run([&] { console.write(U"Ende"); }), ENOSPC);
  // A terminal that only shows the dialog while standard output keeps the
  // record: its failed writes end nothing.
  {
    ScriptedKeys moreKeys;
    TextRecordTerminal shown(full, true);
    shown.showOnly();
    Console showing(moreKeys, shown, printer);
    showing.setFlushInterval({});
    shown.attach(showing.screen());
    bool wentOn = false;
    EXPECT_EQ(showing.run([&] {
      showing.write(U"Ho: ");
      showing.clearScreen();
      wentOn = true;
    }),
              0);
    EXPECT_TRUE(wentOn);
  }
  ::sigaction(SIGPIPE, &previous, nullptr);
  ::close(full);
  ::close(pipeFds[1]);
}

}  // namespace
}  // namespace common::posix
