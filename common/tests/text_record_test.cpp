#include "common/posix/text_record.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>

#include "common/console.h"
#include "common/doubles/capture_printer.h"
#include "common/doubles/scripted_keys.h"

namespace common::posix {
namespace {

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
  ::sigaction(SIGPIPE, &previous, nullptr);
  ::close(full);
  ::close(pipeFds[1]);
}

}  // namespace
}  // namespace common::posix
