#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "common/console.h"
#include "common/testing/test_console.h"

namespace common {
namespace {

using testing::TestConsole;

// The send interval's clock in the timed cases: it moves only when the test
// moves it, so that a loaded machine cannot make a case late or early.
std::chrono::steady_clock::time_point testNow;
std::chrono::steady_clock::time_point testClock() { return testNow; }

TEST(ReadInteger, TokenEndsAtBlankAndRestOfLineIsDiscarded) {
  TestConsole t("12 34\r56\r");
  std::int32_t a = 0, b = 0;
  EXPECT_EQ(t.run([&] {
    a = t.console.readInteger();
    t.console.skipRestOfLine();
    b = t.console.readInteger();
    t.console.skipRestOfLine();
  }),
            0);
  EXPECT_EQ(a, 12);
  EXPECT_EQ(b, 56);
}

TEST(ReadReal, TypedDecimalIsTheNearestExtendedReal) {
  TestConsole t("0.1\r");
  long double value = 0;
  t.run([&] { value = t.console.readReal(); });
  EXPECT_EQ(value, 0.1L);  // the compiler's literal is the nearest long double
}

TEST(RuntimeErrorStop, WritesTheErrorLineAndExitsWithTheCode) {
  TestConsole t("0,5\r");
  const int code = t.run([&] {
    t.console.write(U"p = ");
    t.console.readReal();
  });
  EXPECT_EQ(code, 106);
  EXPECT_EQ(t.row(1), "p = 0,5");
  EXPECT_EQ(t.row(2), "Runtime error 106 at 0001:0002.");
  EXPECT_EQ(t.console.whereY(), 3);
  EXPECT_TRUE(t.terminal.finished);
}

TEST(RuntimeErrorStop, ClearsTheRestOfItsRow) {
  // A refused entry that wrapped into row 2 leaves its tail there when the
  // entry is asked for again in place in row 1; the error line is written
  // in row 2.
  TestConsole t(std::string(119, '0') + "7\r" + "0,5\r");
  const int code = t.run([&] {
    t.console.write(U"p = ");
    t.console.readIntegerInPlace(1, 5);
  });
  EXPECT_EQ(code, 106);
  EXPECT_EQ(t.row(1), "p = 0,5");
  EXPECT_EQ(t.row(2), "Runtime error 106 at 0001:0001.");
}

TEST(NumberInput, SkipsLineEndsAndReadsFurtherLines) {
  TestConsole t("\r\r  42\r");
  std::int32_t value = 0;
  t.run([&] {
    t.console.write(U"n = ");
    value = t.console.readInteger();
  });
  EXPECT_EQ(value, 42);
  EXPECT_EQ(t.row(1), "n =");
  EXPECT_EQ(t.row(3), "  42");
}

TEST(ReadChar, EmptyLineGivesCarriageReturnAndSkipWaitsForOneMoreLine) {
  TestConsole t("\rdropped\rB\r");
  char32_t first = 0, second = 0;
  t.run([&] {
    first = t.console.readChar();
    t.console.skipRestOfLine();
    second = t.console.readChar();
  });
  EXPECT_EQ(first, U'\r');
  EXPECT_EQ(second, U'B');
}

TEST(ReadChar, ReturnsTheLineEndCharacters) {
  TestConsole t("x\r");
  Text got;
  t.run([&] {
    for (int i = 0; i < 3; ++i) got.push_back(t.console.readChar());
  });
  EXPECT_EQ(got, Text(U"x\r\n"));
}

TEST(ReadString, StopsAtCapacityOrCarriageReturn) {
  TestConsole t("Übermäßig lang\rkurz\r");
  Text a, b;
  t.run([&] {
    a = t.console.readString(10);
    t.console.skipRestOfLine();
    b = t.console.readString(10);
    t.console.skipRestOfLine();
  });
  EXPECT_EQ(toUtf8(a), "Übermäßig ");
  EXPECT_EQ(toUtf8(b), "kurz");
}

TEST(ReadKey, KeyWithoutCharacterGivesZeroThenScanCode) {
  TestConsole t("{F1}a{Down}");
  Text got;
  t.run([&] {
    for (int i = 0; i < 5; ++i) got.push_back(t.console.readKey());
  });
  EXPECT_EQ(got, Text({0, 59, U'a', 0, 80}));
  EXPECT_EQ(t.screenText(), std::string(25, '\n'));  // no echo
}

TEST(ReadKey, PendingScanCodeNeverEntersALine) {
  TestConsole t("{F5}7\r");
  std::int32_t value = 0;
  t.run([&] {
    EXPECT_EQ(t.console.readKey(), 0u);
    value = t.console.readInteger();
  });
  EXPECT_EQ(value, 7);
}

// A scan code not yet taken when a line input starts is dropped: the next
// readKey after the line waits for a new key.
TEST(ReadKey, PendingScanCodeDoesNotSurviveALineInput) {
  struct Case {
    const char* script;
    std::function<void(Console&)> lineInput;
  };
  const Case cases[] = {
      {"{F5}7\rx", [](Console& c) { c.readInteger(); }},
      {"{Down}abc\rx", [](Console& c) { c.readString(10); }},
      {"{F1}\rx", [](Console& c) { c.readChar(); }},
      {"{F2}\rx", [](Console& c) { c.skipRestOfLine(); }},
  };
  for (const Case& c : cases) {
    TestConsole t(c.script);
    Text keys;
    const int code = t.run([&] {
      keys.push_back(t.console.readKey());
      c.lineInput(t.console);
      keys.push_back(t.console.readKey());
    });
    EXPECT_EQ(code, 0) << c.script;
    EXPECT_EQ(keys, Text({0, U'x'})) << c.script;
  }
}

TEST(CtrlBreak, AtAKeyReadWritesCaretCAndExits255) {
  TestConsole t("ab{Break}c\r");
  const int code = t.run([&] {
    t.console.write(U"Eingabe: ");
    t.console.readInteger();
  });
  EXPECT_EQ(code, 255);
  EXPECT_EQ(t.row(1), "Eingabe: ab^C");
  EXPECT_EQ(t.console.whereY(), 2);
}

TEST(CtrlBreak, RecordedRequestActsAtTheNextScreenOutput) {
  TestConsole t;
  int reached = 0;
  const int code = t.run([&] {
    t.console.write(U"vorher");
    reached = 1;
    t.keys.requestBreak();
    t.console.writeLine(U"nachher");
    reached = 2;
  });
  EXPECT_EQ(code, 255);
  EXPECT_EQ(reached, 1);
  EXPECT_EQ(t.row(1), "vorher^C");
}

TEST(InputEnd, EndsTheProgramWithANoticeBesideTheScreen) {
  TestConsole t("12");
  const int code = t.run([&] { t.console.readInteger(); });
  EXPECT_EQ(code, inputEndedExitCode);
  EXPECT_EQ(t.screenText(), "12\n" + std::string(24, '\n'));
  EXPECT_EQ(t.console.notices(), "Die Eingabe ist zu Ende, bevor das Programm fertig war.\n");
}

TEST(InputEnd, NoticesReachTheSinkAfterTheTerminalFinished) {
  TestConsole t("");
  std::string delivered;
  bool finishedFirst = false;
  t.console.setNoticeSink([&](const std::string& text) {
    delivered = text;
    finishedFirst = t.terminal.finished;
  });
  EXPECT_EQ(t.run([&] { t.console.readKey(); }), inputEndedExitCode);
  EXPECT_EQ(delivered, "Die Eingabe ist zu Ende, bevor das Programm fertig war.\n");
  EXPECT_TRUE(finishedFirst);
  EXPECT_EQ(t.console.notices(), "");
}

TEST(ReadKey, KeysInLinesGiveOneLineToEachKeyWait) {
  struct Case {
    const char* script;
    Text keys;          // what successive readKeys return
    const char* after;  // the line read after them
  };
  const Case cases[] = {
      {"x\rj\r20\r", {U'x', U'j'}, "20"}, {"weiter\rJa bitte\r20\r", {U'w', U'J'}, "20"},
      {"\rn\r20\r", {13, U'n'}, "20"},  // an empty line is Enter
      {" \rn", {U' ', U'n'}, ""},       // a last line without its line end
      {"{F1}rest\r7\r", {0, 59}, "7"},  // an extended key, its scan code from the same line
  };
  for (const Case& c : cases) {
    TestConsole t(c.script);
    t.keys.comeInLines();
    Text got;
    std::string after;
    const int code = t.run([&] {
      for (std::size_t i = 0; i < c.keys.size(); ++i) got.push_back(t.console.readKey());
      after = toUtf8(t.console.readString(20));
    });
    EXPECT_EQ(got, c.keys) << c.script;
    EXPECT_EQ(after, c.after) << c.script;
    EXPECT_EQ(code, *c.after ? 0 : inputEndedExitCode) << c.script;
  }
}

TEST(Channels, PrinterReceivesUtf8WithCrLfAndJobClosesAtNextBinding) {
  TestConsole t;
  TextChannel report;
  t.run([&] {
    t.console.bindToPrinter(report);
    t.console.openForWriting(report);
    t.console.writeString(report, U"Größe", 7);
    t.console.writeInteger(report, 42, 4);
    t.console.writeReal(report, 0.5L, 7, 4);
    t.console.writeLineEnd(report);
    t.console.bindToConsole(report);
    t.console.openForWriting(report);
    t.console.writeString(report, U"Schirm");
    t.console.bindToPrinter(report);
    t.console.openForWriting(report);
    t.console.writeString(report, U"zwei");
  });
  ASSERT_EQ(t.printer.jobs.size(), 2u);
  EXPECT_EQ(t.printed(0), "  Größe  42 0.5000\r\n");
  EXPECT_TRUE(t.printer.jobs[0]->closed);
  EXPECT_EQ(t.printed(1), "zwei");
  EXPECT_TRUE(t.printer.jobs[1]->closed);  // at the end of the program
  EXPECT_EQ(t.row(1), "Schirm");
}

TEST(Channels, PrinterFailureIsARuntimeErrorOnTheConsole) {
  TestConsole t;
  TextChannel report;
  const int code = t.run([&] {
    t.console.bindToPrinter(report);
    t.console.openForWriting(report);
    t.printer.failWrites = true;
    t.console.writeString(report, U"x");
  });
  EXPECT_EQ(code, 160);
  EXPECT_EQ(t.row(1), "Runtime error 160 at 0002:0002.");
}

TEST(Channels, BreakHandsOverWhatWasPrinted) {
  TestConsole t("{Break}");
  TextChannel report;
  const int code = t.run([&] {
    t.console.bindToPrinter(report);
    t.console.openForWriting(report);
    t.console.writeString(report, U"x");
    t.console.readKey();
  });
  EXPECT_EQ(code, 255);
  ASSERT_EQ(t.printer.jobs.size(), 1u);
  EXPECT_TRUE(t.printer.jobs[0]->closed);
  EXPECT_EQ(t.printed(0), "x");
}

TEST(Channels, ClosedPrinterChannelIsHandedOverAtOnce) {
  TestConsole t("x");
  TextChannel report;
  t.run([&] {
    t.console.bindToPrinter(report);
    t.console.openForWriting(report);
    t.console.writeString(report, U"Tabelle");
    t.console.closeChannel(report);
    EXPECT_TRUE(t.printer.jobs[0]->closed);
    EXPECT_FALSE(report.isOpen());
    t.console.readKey();
  });
  EXPECT_EQ(t.printed(0), "Tabelle");
}

// The printer's reason goes to the notice stream; the screen keeps the
// error line.
TEST(Channels, FailedHandOverStopsAndGivesTheReason) {
  TestConsole t("x");
  t.printer.failClose = true;
  t.printer.closeReason = "lp: Error - no default destination available.";
  TextChannel report;
  bool asked = false;
  const int code = t.run([&] {
    t.console.bindToPrinter(report);
    t.console.openForWriting(report);
    t.console.writeString(report, U"Tabelle");
    t.console.closeChannel(report);
    asked = true;
  });
  EXPECT_EQ(code, 160);
  EXPECT_FALSE(asked);
  EXPECT_EQ(t.row(1), "Runtime error 160 at 0002:0003.");
  EXPECT_EQ(t.console.notices(), "lp: Error - no default destination available.\n");
}

// Screen output is gathered: the terminal hears of the screen's changes
// when the program waits for a key, hands a print job over or ends, and
// while it computes once the interval has passed.
TEST(Output, GatheredUntilAKeyWaitAHandOverOrTheEnd) {
  TestConsole t("xy");
  t.console.setFlushInterval(std::chrono::hours(1));
  int presents = 0;
  t.terminal.onPresent = [&](const Screen&) { ++presents; };
  TextChannel report;
  const int code = t.run([&] {
    for (int i = 0; i < 100; ++i) t.console.writeLine(U"Zeile");
    EXPECT_EQ(presents, 0) << "nothing sent while the program computes";
    t.console.readKey();
    EXPECT_EQ(presents, 1) << "all of it at the key wait";
    t.console.bindToPrinter(report);
    t.console.openForWriting(report);
    t.console.writeString(report, U"Druck");
    t.console.gotoXY(5, 5);
    t.console.bindToConsole(report);  // hands the job over
    EXPECT_TRUE(t.printer.jobs[0]->closed);
    EXPECT_EQ(presents, 2) << "the screen before the hand-over";
    t.console.write(U"Schluss");
  });
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(t.terminal.finished);
  EXPECT_EQ(t.row(5).substr(4), "Schluss");

  // Once the interval has passed, the next write operation sends; not
  // before.
  TestConsole timed;
  timed.console.setClock(testClock);
  timed.console.setFlushInterval(std::chrono::milliseconds(2));
  int timedPresents = 0;
  timed.terminal.onPresent = [&](const Screen&) { ++timedPresents; };
  timed.run([&] {
    timed.console.write(U"a");
    const int before = timedPresents;
    testNow += std::chrono::milliseconds(1);
    timed.console.write(U"b");
    EXPECT_EQ(timedPresents, before) << "within the interval";
    testNow += std::chrono::milliseconds(1);
    timed.console.write(U"c");
    EXPECT_EQ(timedPresents, before + 1) << "the interval has passed";
  });
}

// Keys typed ahead are taken without sending the screen: it goes out when
// the program has to wait for a key again, or once the interval has passed.
TEST(Output, KeysTypedAheadAreTakenWithoutSendingTheScreen) {
  TestConsole t("abcd");
  t.keys.typeAhead(3);  // the last one comes after a wait
  t.console.setFlushInterval(std::chrono::hours(1));
  int presents = 0;
  std::string shown;
  t.terminal.onPresent = [&](const Screen& screen) {
    ++presents;
    shown.clear();
    for (int x = 1; x <= 3; ++x) shown += static_cast<char>(screen.cell(x, 1).ch);
  };
  const int code = t.run([&] {
    for (const char32_t expected : std::u32string(U"abc")) {
      t.console.write(std::u32string(1, expected));
      EXPECT_EQ(t.console.readKey(), expected);
    }
    EXPECT_EQ(presents, 0) << "nothing sent while keys were waiting";
    t.console.readKey();
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(presents, 2) << "sent before the key that was not there yet, and at the end";
  EXPECT_EQ(shown, "abc");

  // Typed ahead, the screen still goes out once the interval has passed.
  TestConsole timed("xyz");
  timed.keys.typeAhead(3);
  timed.console.setClock(testClock);
  timed.console.setFlushInterval(std::chrono::milliseconds(2));
  int timedPresents = 0;
  timed.terminal.onPresent = [&](const Screen&) { ++timedPresents; };
  timed.run([&] {
    timed.console.readKey();
    testNow += std::chrono::milliseconds(1);
    timed.console.readKey();
    EXPECT_EQ(timedPresents, 0) << "within the interval";
    testNow += std::chrono::milliseconds(2);
    timed.console.readKey();
    EXPECT_EQ(timedPresents, 1) << "the interval has passed since the last key";
  });
}

}  // namespace
}  // namespace common
