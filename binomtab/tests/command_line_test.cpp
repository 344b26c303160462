// binomtab N P against the dialog: the same table as the printed report,
// and CSV rows that carry the same values with more digits.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/arith.h"
#include "common/testing/binomial_reference.h"
#include "common/testing/command_line_run.h"
#include "harness.h"

namespace binomtab::testing {
namespace {

using common::testing::runCommandLine;

// One input for both comparisons, with the printed report and with the CSV rows. n and p stay text
// because the same strings serve as operands and as keys typed into the dialog.
struct Case {
  const char* n;
  const char* p;
  const char* what;
  int reprints;  // page breaks of the printed report
};

// Near and far cases, n = 1, a table that closes at k = 0 and one that
// reaches k = n, and tables whose closing rows fall at the foot of a
// printer page (51 counted lines a page) after one or more page breaks.
const Case cases[] = {
    {"20", "0.5", "near case, one left-out row", 0},
    {"10", "0.9", "left-out rows with progress numbers, ends at k = n", 0},
    {"1", "0.5", "n = 1", 0},
    {"2", "0.00001", "closes right after the first row", 0},
    {"2042", "0.5", "far case, over four printer pages", 3},
    {"300", "0.999", "far case, start at mean minus 20", 0},
    {"160", "0.5", "closes at the foot of the first printer page", 0},
    {"1800", "0.1", "closes at the foot of the second printer page", 1},
    {"1480", "0.5", "closes at the foot of the third printer page", 2},
};

// The report of the dialog on the printer, CR LF as LF, with the header
// written again after each page break taken out.
std::string printedWithoutReprints(const Case& c) {
  Harness h(runKeys(c.n, c.p, 'D', 10));
  EXPECT_EQ(h.run(), 0);
  const std::string printed = h.printed();
  std::string header;
  // The header is built from the texts the program holds after the run, so h.run() has to come
  // first.
  for (const std::string& line : tableHeader(common::toUtf8(h.program.nText), common::toUtf8(h.program.pText)))
    header += line + "\n";
  // The first header is set aside before the search. Left in, it would be erased and counted too:
  // a report with three page breaks holds four headers but three reprints.
  std::string once = printed.substr(0, header.size());
  EXPECT_EQ(once, header);
  std::string rest = printed.substr(header.size());
  int reprints = 0;
  for (std::size_t at; (at = rest.find(header)) != std::string::npos; ++reprints) rest.erase(at, header.size());
  // Without this count a change of page layout could move a case off its page break, and the
  // comparison would still pass without testing what the case is there for.
  EXPECT_EQ(reprints, c.reprints) << c.what;
  return once + rest;
}

TEST(CommandLine, TableEqualsThePrintedReportWithoutPageBreaks) {
  for (const Case& c : cases) {
    const auto run = runCommandLine<Binomtab>(commandLineDefinition, {c.n, c.p});
    EXPECT_EQ(run.code, 0) << c.what;
    EXPECT_EQ(run.err, "") << c.what;
    EXPECT_EQ(run.out, printedWithoutReprints(c)) << c.what;
    EXPECT_EQ(run.out.find('\r'), std::string::npos);
    EXPECT_EQ(run.out.find('\f'), std::string::npos);
  }
}

// The two tails overlap in k itself, so f + g exceeds 1 by b. inRegion stays empty unless the rows
// were read with the region column.
struct CsvRow {
  long k;
  long double b, f, g;  // P(X = k), P(X <= k), P(X >= k)
  std::string inRegion;
};

// Splits at every separator and knows no quoting. Empty fields are kept: "a,,b" gives three
// fields, and a line without a separator gives one.
std::vector<std::string> fieldsOf(const std::string& line, char separator) {
  std::vector<std::string> fields;
  std::size_t from = 0;
  for (std::size_t at; (at = line.find(separator, from)) != std::string::npos; from = at + 1)
    fields.push_back(line.substr(from, at - from));
  fields.push_back(line.substr(from));
  return fields;
}

// Checks the format while reading it. The checks are EXPECT, since ASSERT cannot be used in a
// function that returns a value; a caller therefore still gets the rows after a failure. The
// separator and the decimal mark must differ.
std::vector<CsvRow> csvRows(const std::string& csv, char separator, char mark, bool withRegion = false) {
  std::vector<CsvRow> rows;
  std::istringstream in(csv);
  std::string line;
  std::getline(in, line);
  const std::string s(1, separator);
  EXPECT_EQ(line, "k" + s + "P(X=k)" + s + "P(X<=k)" + s + "P(X>=k)" + (withRegion ? s + "im Ablehnungsbereich" : "") +
                      "\r");
  // getline takes away the LF only, so the CR is still there to be checked, and must go before the
  // last field is read.
  while (std::getline(in, line)) {
    EXPECT_EQ(line.back(), '\r') << "CSV records end with CR LF";
    line.pop_back();
    // stold is given a decimal point whatever the CSV style. This happens before the split, which
    // is harmless because the mark is not the separator: "0;9,5E-07" becomes "0;9.5E-07".
    for (char& ch : line)
      if (ch == mark) ch = '.';
    const std::vector<std::string> f = fieldsOf(line, separator);
    EXPECT_EQ(f.size(), withRegion ? 5u : 4u) << line;
    if (f.size() < 4) continue;
    rows.push_back({std::stol(f[0]), std::stold(f[1]), std::stold(f[2]), std::stold(f[3]), withRegion ? f[4] : ""});
  }
  return rows;
}

// Ten significant digits: the mantissa before the exponent holds 10 digits.
int significantDigitsOf(const std::string& field) {
  int digits = 0;
  bool leading = true;
  // Without an exponent find returns npos and substr takes the whole field, as for "1.000000000".
  for (char ch : field.substr(0, field.find('E'))) {
    if (ch < '0' || ch > '9') continue;
    // Zeros count only after the first other digit: "1.000000000" has ten significant digits,
    // "0.0625" three.
    if (leading && ch == '0') continue;
    leading = false;
    ++digits;
  }
  return digits;
}

// The CSV run leaves no k out, while the table may. Each table row is therefore looked up from the
// CSV side, and each k missing in the table needs a reason.
TEST(CommandLine, CsvHasEveryKAndAgreesWithTheTable) {
  for (const Case& c : cases) {
    const auto text = runCommandLine<Binomtab>(commandLineDefinition, {c.n, c.p});
    const auto csv = runCommandLine<Binomtab>(commandLineDefinition, {"--csv", c.n, c.p});
    ASSERT_EQ(csv.code, 0) << c.what;
    const std::vector<CsvRow> rows = csvRows(csv.out, ',', '.');
    const long n = std::stol(c.n);
    // One row for each k from 0 to n.
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(n + 1)) << c.what;
    for (std::size_t i = 0; i < rows.size(); ++i) ASSERT_EQ(rows[i].k, static_cast<long>(i)) << c.what;

    // The rows of the table (the closing row for k = n aside) are the CSV
    // values rounded to four decimals.
    std::map<long, std::string> tableRows;
    std::istringstream lines(text.out);
    std::string line;
    std::vector<std::string> summaries;
    while (std::getline(lines, line)) summaries.push_back(rowSummary(line));
    // When the table closes early, its last two lines are the closing line and the row for k = n.
    const bool closes = summaries.size() >= 2 && summaries[summaries.size() - 2] == "closing";
    // The first four lines are the header. The 2 is added to i rather than taken from size(),
    // which is unsigned and would wrap around for a very short output.
    for (std::size_t i = 4; i + (closes ? 2 : 0) < summaries.size(); ++i) {
      if (summaries[i] == "elided") continue;
      const long k = std::stol(summaries[i]);
      tableRows[k] = summaries[i];
    }
    for (const CsvRow& row : rows) {
      const auto shown = tableRows.find(row.k);
      if (shown == tableRows.end()) {
        // Both values must be small, as b alone is small again far above the mean. For n = 20, p =
        // 0.5, k = 1 has b = 0.000019 and f = 0.000020 and is left out; k = 2 has b = 0.00018 and
        // is shown.
        const bool leftOut = row.b < 0.00005L && row.f < 0.00005L;
        // Covers k below the first row, k after an early close, and the closing row k = n, which
        // was not put into the map.
        const bool outside = row.k < tableRows.begin()->first || row.k > tableRows.rbegin()->first;
        EXPECT_TRUE(leftOut || outside) << c.what << " k = " << row.k << ": left out";
        continue;
      }
      const std::string expected = std::to_string(row.k) + " " + common::toUtf8(common::realToText(row.b, 0, 4)) + " " +
                                   common::toUtf8(common::realToText(row.f, 0, 4));
      EXPECT_EQ(shown->second, expected) << c.what;
    }
    // Both tails hold P(X = k): P(X <= k) + P(X >= k) = 1 + P(X = k).
    for (const CsvRow& row : rows) EXPECT_NEAR(static_cast<double>(row.f + row.g - row.b), 1.0, 1e-9) << c.what << " k = " << row.k;
  }
}

TEST(CommandLine, CsvFieldsCarryTenSignificantDigits) {
  const auto csv = runCommandLine<Binomtab>(commandLineDefinition, {"--csv", "20", "0.5"});
  std::istringstream in(csv.out);
  std::string line;
  std::getline(in, line);
  std::getline(in, line);
  // For k = 0 both the probability and the lower tail are 1/2^20 = 9.536743164E-07, and the upper
  // tail is the whole sum. The CR is still there because getline removed only the LF.
  EXPECT_EQ(line, "0,9.536743164E-07,9.536743164E-07,1.000000000\r");
  std::string last;
  while (std::getline(in, line)) {
    line.pop_back();
    last = line;
    const std::vector<std::string> f = fieldsOf(line, ',');
    ASSERT_EQ(f.size(), 4u) << line;
    for (std::size_t i = 1; i < 4; ++i) EXPECT_EQ(significantDigitsOf(f[i]), 10) << line;
  }
  // The upper tail needs its own digits here: 1 minus a P(X <= 19) printed as 0.9999990463 would
  // leave only 9.537E-07.
  EXPECT_EQ(last, "20,9.536743164E-07,1.000000000,9.536743164E-07");
}

// P(X >= k) right to 10 significant digits for every k, near and far
// tables, against the 113-bit reference; 0 below the extended range.
TEST(CommandLine, CsvUpperTailIsRightToTenDigits) {
#ifndef BINOMIAL_REFERENCE_AVAILABLE
  GTEST_SKIP() << "no 113-bit reference on this platform";
#else
  // The smallest normal number of the 80-bit extended format; below it precision is lost bit by
  // bit.
  constexpr long double leastNormal = 0x1p-16382L;
  // The first element names std::pair and fixes the type of the list; the bare braces after it
  // could not be deduced by themselves.
  for (const auto& [n, p] : {std::pair{"20", "0.5"}, {"1", "0.3"}, {"1000", "0.3"}, {"2042", "0.5"}, {"65534", "0.5"},
                             {"65534", "0.999"}, {"65534", "0.00001"}}) {
    const auto csv = runCommandLine<Binomtab>(commandLineDefinition, {"--csv", n, p});
    ASSERT_EQ(csv.code, 0);
    const std::vector<CsvRow> rows = csvRows(csv.out, ',', '.');
    const common::testing::Reference r = common::testing::reference(std::stoi(n), common::decimalToExtended(p));
    ASSERT_EQ(rows.size(), r.atLeast.size()) << n << " " << p;
    std::size_t checked = 0;
    for (const CsvRow& row : rows) {
      const auto exact = static_cast<long double>(r.atLeast[static_cast<std::size_t>(row.k)]);
      // Ten digits allow a relative error of up to 5e-10, reached when the mantissa is near 1.
      // Values from half of leastNormal up to twice it are not checked, because at the edge of the
      // range either a number or 0 may come out.
      if (exact >= 2 * leastNormal) {
        // Half a unit of the tenth digit, and a little for the reading.
        ASSERT_LE(std::fabs(row.g - exact), 5.0001e-10L * exact) << n << " " << p << " k = " << row.k;
        ++checked;
      } else if (exact < leastNormal / 2) {
        ASSERT_EQ(row.g, 0) << n << " " << p << " k = " << row.k;
      }
    }
    // Guards against a loop that passes because no value was large enough to be compared.
    EXPECT_GT(checked, 0u);
  }
#endif
}

// With --test a last column says whether k lies in the region that the
// lines after the table name.
TEST(CommandLine, CsvWithATestMarksTheRejectionRegion) {
  const auto csv = runCommandLine<Binomtab>(commandLineDefinition, {"--csv", "--test", "beidseitig", "50", "0.5"});
  ASSERT_EQ(csv.code, 0);
  const std::vector<CsvRow> rows = csvRows(csv.out, ',', '.', true);
  ASSERT_EQ(rows.size(), 51u);
  // Each side may hold at most 0.0250. P(X <= 17) = 0.0164 fits, but k = 18 would raise it to
  // 0.0325, so the lower part ends at 17 and by symmetry the upper one starts at 50 - 17 = 33.
  for (const CsvRow& row : rows) EXPECT_EQ(row.inRegion, row.k <= 17 || row.k >= 33 ? "ja" : "nein") << row.k;
  const auto text = runCommandLine<Binomtab>(commandLineDefinition, {"--test", "beidseitig", "50", "0.5"});
  EXPECT_NE(text.out.find("\nAblehnungsbereich: X <= 17 oder X >= 33, P(X <= 17) = 0.0164 <= 0.0250, P(X >= 33) = "
                          "0.0164 <= 0.0250\nWahrscheinlichkeit des Ablehnungsbereichs: 0.0328\nKritische Werte: 17 "
                          "und 33\n"),
            std::string::npos)
      << text.out;
  // The table is the one without the test, the lines follow it.
  const auto plain = runCommandLine<Binomtab>(commandLineDefinition, {"50", "0.5"});
  EXPECT_EQ(text.out.substr(0, plain.out.size()), plain.out);
  EXPECT_EQ(text.out[plain.out.size()], '\n');
}

TEST(CommandLine, RefusedTestsGiveTheMessageAndExitTwo) {
  struct Refusal {
    std::vector<const char*> args;
    const char* message;
  };
  // Both ends of the open interval, a percentage, --alpha without --test, and an unknown side.
  const Refusal refusals[] = {
      {{"--test", "rechts", "--alpha", "0", "20", "0.5"},
       "binomtab: --alpha muß eine Zahl echt zwischen 0 und 1 sein, nicht \"0\".\n"},
      {{"--test", "links", "--alpha", "1", "20", "0.5"},
       "binomtab: --alpha muß eine Zahl echt zwischen 0 und 1 sein, nicht \"1\".\n"},
      {{"--test", "links", "--alpha", "5%", "20", "0.5"},
       "binomtab: --alpha muß eine Zahl echt zwischen 0 und 1 sein, nicht \"5%\".\n"},
      {{"--alpha", "0.1", "20", "0.5"}, "binomtab: --alpha gilt nur mit --test.\n"},
      {{"--test", "oben", "20", "0.5"}, "binomtab: unbekannter Wert \"oben\" für --test (Hilfe mit --help)\n"},
  };
  for (const Refusal& r : refusals) {
    const auto run = runCommandLine<Binomtab>(commandLineDefinition, r.args);
    EXPECT_EQ(run.code, 2) << r.message;
    EXPECT_EQ(run.err, r.message);
    // Empty output shows that the refusal comes before any part of the table is written.
    EXPECT_EQ(run.out, "") << r.message;
  }
}

TEST(CommandLine, GermanCsvSeparatesBySemicolonWithDecimalComma) {
  for (const char* test : {"", "--test=beidseitig"}) {
    std::vector<const char*> standardArgs{"--csv", "30", "0.2"}, germanArgs{"--csv=de", "30", "0.2"};
    // Both argument lists get the same test option, so the two runs differ in the CSV style alone.
    if (*test) {
      standardArgs.push_back(test);
      germanArgs.push_back(test);
    }
    const auto standard = runCommandLine<Binomtab>(commandLineDefinition, standardArgs);
    const auto german = runCommandLine<Binomtab>(commandLineDefinition, germanArgs);
    ASSERT_EQ(german.code, 0);
    // Called for its format checks; the rows are not needed.
    csvRows(german.out, ';', ',', *test != 0);
    std::string translated = standard.out;
    // Each character is mapped once. Two replacements in a row, point to comma and then comma to
    // semicolon, would turn the decimal commas into semicolons as well: "0,9.5" must become
    // "0;9,5".
    for (char& ch : translated) ch = ch == ',' ? ';' : ch == '.' ? ',' : ch;
    EXPECT_EQ(german.out, translated);
  }
}

// The accepted spellings at the end are equal by value: $14 is 1 * 16 + 4 = 20 and 5E-1 is 0.5.
// Whole outputs are compared, so the headers must agree too.
TEST(CommandLine, RefusedOperandsNameTheOperandAndItsRange) {
  struct Refusal {
    std::vector<const char*> args;
    const char* message;
  };
  // The values just outside 1 to 65534, and 0 and 1 themselves for P. "-2" must be taken as an
  // operand and not as an unknown option, and 1E9999, beyond the extended range, must get the
  // ordinary message.
  const Refusal refusals[] = {
      {{"0", "0.5"}, "binomtab: N muß eine ganze Zahl von 1 bis 65534 sein, nicht \"0\".\n"},
      {{"65535", "0.5"}, "binomtab: N muß eine ganze Zahl von 1 bis 65534 sein, nicht \"65535\".\n"},
      {{"-2", "0.5"}, "binomtab: N muß eine ganze Zahl von 1 bis 65534 sein, nicht \"-2\".\n"},
      {{"2.5", "0.5"}, "binomtab: N muß eine ganze Zahl von 1 bis 65534 sein, nicht \"2.5\".\n"},
      {{"20", "1"}, "binomtab: P muß eine Zahl echt zwischen 0 und 1 sein, nicht \"1\".\n"},
      {{"20", "0"}, "binomtab: P muß eine Zahl echt zwischen 0 und 1 sein, nicht \"0\".\n"},
      {{"20", "0,5"}, "binomtab: P muß eine Zahl echt zwischen 0 und 1 sein, nicht \"0,5\".\n"},
      {{"20", ".5"}, "binomtab: P muß eine Zahl echt zwischen 0 und 1 sein, nicht \".5\".\n"},
      {{"--csv", "20", "1E9999"}, "binomtab: P muß eine Zahl echt zwischen 0 und 1 sein, nicht \"1E9999\".\n"},
  };
  for (const Refusal& r : refusals) {
    const auto run = runCommandLine<Binomtab>(commandLineDefinition, r.args);
    EXPECT_EQ(run.code, 2) << r.message;
    EXPECT_EQ(run.err, r.message);
    EXPECT_EQ(run.out, "") << r.message;
  }
  // The same grammar as the dialog: a hexadecimal n and an exponent are
  // numbers there too.
  EXPECT_EQ(runCommandLine<Binomtab>(commandLineDefinition, {"$14", "5E-1"}).out,
            runCommandLine<Binomtab>(commandLineDefinition, {"20", "0.5"}).out);
}

TEST(CommandLine, WrongOperandCountsGiveTheUsageLine) {
  for (const auto& args : {std::vector<const char*>{"20"}, {"20", "0.5", "7"}, {"--csv", "20"}}) {
    const auto run = runCommandLine<Binomtab>(commandLineDefinition, args);
    EXPECT_EQ(run.code, 2);
    // The expected text comes from the same definition the program is run with, so a new option
    // needs no change here.
    EXPECT_EQ(run.err, common::usageLine(commandLineDefinition));
    EXPECT_EQ(run.out, "");
  }
  EXPECT_EQ(runCommandLine<Binomtab>(commandLineDefinition, {"--csv"}).code, 2) << "--csv needs the operands";
}

TEST(CommandLine, HelpListsEveryOptionAndOperandWithExamples) {
  const auto run = runCommandLine<Binomtab>(commandLineDefinition, {"--help"});
  EXPECT_EQ(run.code, 0);
  // N and P are searched with the line start and indent before them, since the bare letters would
  // also be found elsewhere in the help.
  for (const char* item : {"--csv[=de]", "--help", "--version", "\n  N ", "\n  P ", "binomtab 20 0.5", "--csv=de ",
                           "--test SEITE", "--alpha A", "binomtab --test rechts 20 0.5"})
    EXPECT_NE(run.out.find(item), std::string::npos) << item;
}

}  // namespace
}  // namespace binomtab::testing
