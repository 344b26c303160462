/*
 * Checks how numbers, CSV records, report text and runtime errors of a command-line run become
 * bytes. Output goes into sinks held in memory, and most console tests pass a body to
 * CommandLineConsole::run, then compare the sink's text, the error text and the returned exit
 * code. A channel has to be bound to the output and opened before it is written; runWithReport
 * does both, and one test leaves out the opening on purpose.
 */
#include "common/command_line.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/text_writer.h"

namespace common {
namespace {

// Leading zeros don't count as digits: 0.00018 still prints in fixed form with ten digits after
// them, while 0.000019 and 1234567890123 take an exponent. Rounding up to a new power of ten keeps
// the count, so 0.99999999999 gives 1.000000000. The value 3.96e-615 needs the extended range of
// long double.
TEST(SignificantDigits, TenDigitsFixedOrWithExponent) {
  struct Case {
    long double value;
    const char* point;
    const char* comma;
  };
  const Case cases[] = {
      {0.5L, "0.5000000000", "0,5000000000"},
      {1, "1.000000000", "1,000000000"},
      {0, "0.000000000", "0,000000000"},
      {0.0001811981201171875L, "0.0001811981201", "0,0001811981201"},
      {0.00001907348633L, "1.907348633E-05", "1,907348633E-05"},
      {9.5367431640625e-7L, "9.536743164E-07", "9,536743164E-07"},
      {3.96e-615L, "3.960000000E-615", "3,960000000E-615"},
      {0.99999999999L, "1.000000000", "1,000000000"},
      {1234567890123.0L, "1.234567890E+12", "1,234567890E+12"},
      {123.456L, "123.4560000", "123,4560000"},
      {-0.25L, "-0.2500000000", "-0,2500000000"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(significantDigits(c.value, 10, '.'), c.point);
    EXPECT_EQ(significantDigits(c.value, 10, ','), c.comma);
  }
}

// The quick conversion against printf's exact one, for values across the
// whole extended range and the digit counts in use: the same digits at the
// same power of ten, and the same text as significantDigits.
TEST(QuickSignificantDigits, AgreeWithTheExactConversionAcrossTheRange) {
  // A fixed seed makes a failure repeatable. It must not be zero, since the shifts and xors below
  // would then yield zero for ever.
  std::uint64_t state = 0x9E3779B97F4A7C15ULL;
  const auto next = [&state] {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  };
  for (int i = 0; i < 40000; ++i) {
    // Setting the top bit gives a full 64-bit significand, so the value lies between 2^exponent
    // and 2^(exponent + 1), with exponents from -16380 to 16379.
    const std::uint64_t bits = next() | (1ULL << 63);
    const int exponent = static_cast<int>(next() % 32760) - 16380;
    long double value = std::ldexp(static_cast<long double>(bits), exponent - 63);
    // Some values with few digits, where ties and exact powers of ten lie.
    if (i % 10 == 0) value = static_cast<long double>(next() % 100000) * std::pow(10.0L, static_cast<int>(next() % 40) - 20);
    // The few-digit values can be zero, which has no leading digit to compare.
    if (!(value > 0) || !std::isfinite(value)) continue;
    for (const int significant : {4, 10, 17}) {
      char exact[80];
      // The precision of %E counts digits after the point, one fewer than the significant ones.
      std::snprintf(exact, sizeof exact, "%.*LE", significant - 1, value);
      const std::string fast = quickSignificantDigits(value, significant, '.');
      if (i % 50 == 0) {
        ASSERT_EQ(fast, significantDigits(value, significant, '.'));
      }
      // The same digits: strip the fixed form to digits and exponent.
      std::string mantissa = exact;
      // With 4 digits, 0.05 prints exactly as "5.000E-02", leaving "5000" here; the fixed form
      // "0.05000" gives "005000" and, without its leading zeros, the same "5000".
      mantissa.erase(mantissa.find('E'));
      mantissa.erase(1, 1);  // the point
      std::string digits;
      for (char c : fast.substr(0, fast.find('E')))
        if (c >= '0' && c <= '9') digits += c;
      digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
      ASSERT_EQ(digits.substr(0, static_cast<std::size_t>(significant)), mantissa) << exact << " " << fast;
      // The same digits at the same power of ten: the same number.
      ASSERT_EQ(std::strtold(fast.c_str(), nullptr), std::strtold(exact, nullptr)) << exact << " " << fast;
    }
  }
}

// The same calls go to both writers. The German dialect separates fields with a semicolon because
// its decimal sign is the comma.
TEST(Csv, RecordsEndWithCrLfInBothDialects) {
  StringSink standard, german;
  CsvWriter a(standard, CsvWriter::Dialect::standard), b(german, CsvWriter::Dialect::german);
  for (CsvWriter* w : {&a, &b}) {
    w->row({"k", "B", "F"});
    w->row(3, {0.125L, 1.0L});
    w->row(4, std::int64_t{17});
  }
  EXPECT_EQ(standard.text, "k,B,F\r\n3,0.1250000000,1.000000000\r\n4,17\r\n");
  EXPECT_EQ(german.text, "k;B;F\r\n3;0,1250000000;1,000000000\r\n4;17\r\n");
}

// Runs `body` as a command-line program with `report` bound to the
// output and open.
template <typename Body>
int runWithReport(ByteSink& sink, TextWriter& err, std::optional<CsvWriter::Dialect> csv, Body body) {
  // The body receives the CSV writer as a pointer and has to test it before use when the run may
  // be without CSV.
  CommandLineConsole commandLine(sink, err, csv);
  TextChannel report;
  return commandLine.run([&] {
    Console& c = commandLine.console();
    c.bindToSink(report, commandLine.out());
    c.openForWriting(report);
    body(c, report, commandLine.csv());
  });
}

TEST(SinkChannel, LineEndsAreLfAndALoneCrStays) {
  StringSink sink;
  TextWriter err;
  EXPECT_EQ(runWithReport(sink, err, std::nullopt,
                          [](Console& c, TextChannel& report, CsvWriter*) {
                            // A carriage return written by the program is ordinary text, so "b\r"
                            // followed by a line end gives "b\r\n". Numbers are padded on the
                            // left: 42 in width 4 is "  42", and 0.5 in width 7 with two decimals
                            // is "   0.50".
                            c.writeString(report, U"a");
                            c.writeLineEnd(report);
                            c.writeString(report, U"b\r");
                            c.writeLineEnd(report);
                            c.writeString(report, U"c\rd\r");
                            c.writeInteger(report, 42, 4);
                            c.writeReal(report, 0.5L, 7, 2);
                            c.writeLineEnd(report);
                          }),
            0);
  EXPECT_EQ(sink.text, "a\nb\r\nc\rd\r  42   0.50\n");
}

// Binding alone doesn't open the channel; the write stops the run with code 103 before any byte
// reaches the sink.
TEST(SinkChannel, AChannelNotOpenedIsNotWritten) {
  StringSink sink;
  TextWriter err;
  CommandLineConsole commandLine(sink, err, std::nullopt);
  TextChannel report;
  EXPECT_EQ(commandLine.run([&] {
    commandLine.console().bindToSink(report, commandLine.out());
    commandLine.console().writeLineEnd(report);
  }),
            103);
  EXPECT_EQ(sink.text, "");
}

// A sink whose device has gone: every flush fails with ENOSPC.
class FullSink : public ByteSink {
 public:
  // Bytes are accepted and merely counted, so the failure shows up at flush, not at the write. The
  // count is never reset, so later flushes fail as well.
  void write(std::string_view bytes) override { held += bytes.size(); }
  void flush() override {
    if (held > 0) throw RuntimeError(28, ErrorPlace::standardOutput);
  }
  std::size_t held = 0;
};

TEST(CommandLineConsole, AFailedWriteIsARuntimeErrorStopOnStandardError) {
  for (const bool csv : {false, true}) {
    FullSink sink;
    TextWriter err;
    // Rows are written in the CSV pass alone; both passes must end with the same code and the same
    // error line.
    const int code = runWithReport(sink, err, csv ? std::optional(CsvWriter::Dialect::standard) : std::nullopt,
                                   [](Console& c, TextChannel& report, CsvWriter* rows) {
                                     c.writeString(report, U"Zeile");
                                     c.writeLineEnd(report);
                                     if (rows) rows->row({"x"});
                                   });
    // The error number thrown by the sink becomes the exit code, and the message goes to err, as
    // the sink can no longer take it.
    EXPECT_EQ(code, 28);
    EXPECT_EQ(err.text(), "Runtime error 028 at 0002:0005.\n");
  }
}

TEST(CommandLineConsole, ABodyThatEndsIsExitZeroWithEverythingWritten) {
  StringSink sink;
  TextWriter err;
  EXPECT_EQ(runWithReport(sink, err, std::nullopt,
                          [](Console& c, TextChannel& report, CsvWriter*) {
                            c.writeString(report, U"Grüße");
                            c.writeLineEnd(report);
                            // Screen text goes neither to the sink nor to err, as the two
                            // expectations below show.
                            c.write(U"nur auf dem Bildschirm");
                          }),
            0);
  EXPECT_EQ(sink.text, "Grüße\n");
  EXPECT_EQ(err.text(), "");
}

// Each line leaves in one write as soon as it is complete; the rest waits
// for flush.
TEST(TextWriter, HandsOnWholeLines) {
  // Keeps each write as a separate piece, so the test sees how the text was divided and not just
  // its sum.
  struct Writes : ByteSink {
    void write(std::string_view bytes) override { pieces.emplace_back(bytes); }
    std::vector<std::string> pieces;
  } sink;
  {
    // The inner block ends the writer while the sink still lives, since the writer's end hands
    // over what it holds.
    TextWriter err(sink);
    err << "binomtab"
        << ": " << 'N' << " fehlt\n"
        << "Runtime error ";
    // Five insertions reach the sink as one piece; "Runtime error " has no line end yet and is
    // held back.
    EXPECT_EQ(sink.pieces, std::vector<std::string>{"binomtab: N fehlt\n"});
    // Completes the held line, which leaves whole as "Runtime error 028\n".
    err << "028" << '\n' << "ohne Zeilenende";
    EXPECT_EQ(sink.pieces, (std::vector<std::string>{"binomtab: N fehlt\n", "Runtime error 028\n"}));
  }
  EXPECT_EQ(sink.pieces.back(), "ohne Zeilenende") << "held text goes out when the writer ends";
}

}  // namespace
}  // namespace common
