#include <gtest/gtest.h>

#include "common/console.h"
#include "common/testing/test_console.h"

namespace common {
namespace {

using testing::TestConsole;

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

TEST(ReadInteger, GrammarTable) {
  struct Case {
    const char* typed;
    bool valid;
    std::int32_t value;
  };
  const Case cases[] = {
      {"0", true, 0},
      {"+7", true, 7},
      {"-1", true, -1},
      {"$FF", true, 255},
      {"-$10", true, -16},
      {"$ffffffff", true, -1},
      {"2147483647", true, 2147483647},
      {"-2147483648", true, -2147483647 - 1},
      {"2147483648", false, 0},
      {"$100000000", false, 0},
      {"12a", false, 0},
      {"1.5", false, 0},
      {"$", false, 0},
      {"-", false, 0},
      {"0,5", false, 0},
      {"00070000", true, 70000},
      {"ä", false, 0},
  };
  for (const Case& c : cases) {
    TestConsole t(std::string(c.typed) + "\r");
    std::int32_t value = 0;
    const int code = t.run([&] { value = t.console.readInteger(); });
    if (c.valid) {
      EXPECT_EQ(code, 0) << c.typed;
      EXPECT_EQ(value, c.value) << c.typed;
    } else {
      EXPECT_EQ(code, 106) << c.typed;
    }
  }
}

TEST(ReadReal, GrammarTable) {
  struct Case {
    const char* typed;
    bool valid;
    long double value;
  };
  const Case cases[] = {
      {"0.5", true, 0.5L},   {"1.2E1", true, 12.0L}, {"5E-2", true, 0.05L}, {"5e+2", true, 500.0L},
      {"-0.5", true, -0.5L}, {"+3", true, 3.0L},     {"12", true, 12.0L},   {"12.0", true, 12.0L},
      {"0,5", false, 0},     {".5", false, 0},       {"5.", false, 0},      {"1E", false, 0},
      {"1.5.2", false, 0},   {"$10", false, 0},      {"abc", false, 0},     {"1e-99999", true, 0.0L},
  };
  for (const Case& c : cases) {
    TestConsole t(std::string(c.typed) + "\r");
    long double value = -1;
    const int code = t.run([&] { value = t.console.readReal(); });
    if (c.valid) {
      EXPECT_EQ(code, 0) << c.typed;
      EXPECT_EQ(value, c.value) << c.typed;
    } else {
      EXPECT_EQ(code, 106) << c.typed;
    }
  }
  TestConsole huge("1E99999\r");
  EXPECT_EQ(huge.run([&] { huge.console.readReal(); }), 205);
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

TEST(LineInput, EditingKeys) {
  struct Case {
    const char* keys;
    const char* line;
    const char* shown;
  };
  const Case cases[] = {
      {"abc{Backspace}d\r", "abd", "abd"},
      {"abc{Esc}xy\r", "xy", "xy"},
      {"{Backspace}a\r", "a", "a"},
      {"a\x01[b\t\x02\r", "a[b", "a[b"},  // control characters are ignored
      {"a{F1}{Up}b\r", "ab", "ab"},       // keys without a character code too
      {"ä\x7f"
       "ö\r",
       "ö", "ö"},  // DEL works as Backspace
  };
  for (const Case& c : cases) {
    TestConsole t(c.keys);
    Text line;
    t.run([&] { line = t.console.readString(200); });
    EXPECT_EQ(toUtf8(line), c.line) << c.keys;
    EXPECT_EQ(t.row(1), c.shown) << c.keys;
    EXPECT_EQ(t.console.whereY(), 2) << c.keys;
  }
}

TEST(LineInput, HoldsAtMost126Characters) {
  TestConsole t(std::string(130, 'x') + "\r");
  Text line;
  t.run([&] { line = t.console.readString(255); });
  EXPECT_EQ(line.size(), 126u);
  EXPECT_EQ(t.console.inputLine().size(), 128u);
  EXPECT_EQ(t.row(2), std::string(46, 'x'));
}

TEST(LineInput, BackspaceAcrossTheRowBoundary) {
  TestConsole t(std::string(81, 'y') + "{Backspace}{Backspace}\r");
  t.run([&] { t.console.readString(255); });
  EXPECT_EQ(t.row(1), std::string(79, 'y'));
  EXPECT_EQ(t.row(2), "");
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

TEST(InputEnd, EndsTheProgramWithAMessage) {
  TestConsole t("12");
  const int code = t.run([&] { t.console.readInteger(); });
  EXPECT_EQ(code, inputEndedExitCode);
  EXPECT_EQ(t.row(1), "12");
  EXPECT_EQ(t.row(2), "Die Eingabe ist zu Ende, bevor das Programm fertig war.");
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

TEST(Channels, BreakAbandonsThePrintJob) {
  TestConsole t("{Break}");
  TextChannel report;
  t.run([&] {
    t.console.bindToPrinter(report);
    t.console.openForWriting(report);
    t.console.writeString(report, U"x");
    t.console.readKey();
  });
  ASSERT_EQ(t.printer.jobs.size(), 1u);
  EXPECT_TRUE(t.printer.jobs[0]->abandoned);
  EXPECT_FALSE(t.printer.jobs[0]->closed);
}

}  // namespace
}  // namespace common
