#include "common/posix/text_record.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

#include "common/console.h"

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

TEST(TextRecord, ReachesTheFileAtEveryWriteOperation) {
  RecordedConsole t;
  t.console.run([&] {
    t.lines(1, 25);
    // The row that scrolled off is in the file before the program ends.
    EXPECT_EQ(t.record(), "Zeile 1\n");
  });
}

TEST(TextRecord, InputEndAndErrorLineAreInTheRecord) {
  RecordedConsole ended("12\r");
  EXPECT_EQ(ended.run([&] {
    ended.console.write(U"Zahl: ");
    ended.console.readInteger();
    ended.console.skipRestOfLine();
    ended.console.write(U"Noch eine: ");
    ended.console.readInteger();
  }),
            inputEndedExitCode);
  EXPECT_EQ(ended.record(), "Zahl: 12\nNoch eine:\nDie Eingabe ist zu Ende, bevor das Programm fertig war.\n");

  RecordedConsole malformed("0,5\r");
  EXPECT_EQ(malformed.run([&] { malformed.console.readReal(); }), 106);
  EXPECT_EQ(malformed.record(), "0,5\nRuntime error 106 at 0001:0002.\n");
}

}  // namespace
}  // namespace common::posix
