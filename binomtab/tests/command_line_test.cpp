// binomtab N P against the dialog: the same table as the printed report,
// and CSV rows that carry the same values with more digits.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/testing/command_line_run.h"
#include "harness.h"

namespace binomtab::testing {
namespace {

using common::testing::runCommandLine;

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
  for (const std::string& line : tableHeader(common::toUtf8(h.program.nText), common::toUtf8(h.program.pText)))
    header += line + "\n";
  std::string once = printed.substr(0, header.size());
  EXPECT_EQ(once, header);
  std::string rest = printed.substr(header.size());
  int reprints = 0;
  for (std::size_t at; (at = rest.find(header)) != std::string::npos; ++reprints) rest.erase(at, header.size());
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

struct CsvRow {
  long k;
  long double b, f;
};

std::vector<CsvRow> csvRows(const std::string& csv, char separator, char mark) {
  std::vector<CsvRow> rows;
  std::istringstream in(csv);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, std::string("k") + separator + "B" + separator + "F\r");
  while (std::getline(in, line)) {
    EXPECT_EQ(line.back(), '\r') << "CSV records end with CR LF";
    line.pop_back();
    for (char& ch : line)
      if (ch == mark) ch = '.';
    const auto first = line.find(separator), second = line.find(separator, first + 1);
    EXPECT_NE(second, std::string::npos) << line;
    rows.push_back({std::stol(line.substr(0, first)), std::stold(line.substr(first + 1, second - first - 1)),
                    std::stold(line.substr(second + 1))});
  }
  return rows;
}

// Ten significant digits: the mantissa before the exponent holds 10 digits.
int significantDigitsOf(const std::string& field) {
  int digits = 0;
  bool leading = true;
  for (char ch : field.substr(0, field.find('E'))) {
    if (ch < '0' || ch > '9') continue;
    if (leading && ch == '0') continue;
    leading = false;
    ++digits;
  }
  return digits;
}

TEST(CommandLine, CsvHasEveryComputedRowAndAgreesWithTheTable) {
  for (const Case& c : cases) {
    const auto text = runCommandLine<Binomtab>(commandLineDefinition, {c.n, c.p});
    const auto csv = runCommandLine<Binomtab>(commandLineDefinition, {"--csv", c.n, c.p});
    ASSERT_EQ(csv.code, 0) << c.what;
    const std::vector<CsvRow> rows = csvRows(csv.out, ',', '.');
    ASSERT_FALSE(rows.empty()) << c.what;
    // One row for each k from the first to the last row computed.
    for (std::size_t i = 1; i < rows.size(); ++i) ASSERT_EQ(rows[i].k, rows[i - 1].k + 1) << c.what;

    // The rows of the table (the closing row for k = n aside) are the CSV
    // rows rounded to four decimals.
    std::map<long, std::string> tableRows;
    std::istringstream lines(text.out);
    std::string line;
    std::vector<std::string> summaries;
    while (std::getline(lines, line)) summaries.push_back(rowSummary(line));
    const bool closes = summaries.size() >= 2 && summaries[summaries.size() - 2] == "closing";
    for (std::size_t i = 4; i + (closes ? 2 : 0) < summaries.size(); ++i) {
      if (summaries[i] == "elided") continue;
      const long k = std::stol(summaries[i]);
      tableRows[k] = summaries[i];
    }
    EXPECT_EQ(rows.front().k, tableRows.begin()->first) << c.what;
    EXPECT_EQ(rows.back().k, tableRows.rbegin()->first) << c.what << ": the CSV stops where the table stops";
    const long n = std::stol(c.n);
    EXPECT_EQ(rows.back().k == n, !closes) << c.what;
    for (const CsvRow& row : rows) {
      const auto shown = tableRows.find(row.k);
      if (shown == tableRows.end()) {
        EXPECT_TRUE(row.b < 0.00005L && row.f < 0.00005L) << c.what << " k = " << row.k << ": left out";
        continue;
      }
      const std::string expected = std::to_string(row.k) + " " + common::toUtf8(common::realToText(row.b, 0, 4)) + " " +
                                   common::toUtf8(common::realToText(row.f, 0, 4));
      EXPECT_EQ(shown->second, expected) << c.what;
    }
  }
}

TEST(CommandLine, CsvFieldsCarryTenSignificantDigits) {
  const auto csv = runCommandLine<Binomtab>(commandLineDefinition, {"--csv", "20", "0.5"});
  std::istringstream in(csv.out);
  std::string line;
  std::getline(in, line);
  std::getline(in, line);
  EXPECT_EQ(line, "0,9.536743164E-07,9.536743164E-07\r");
  while (std::getline(in, line)) {
    line.pop_back();
    const auto first = line.find(','), second = line.find(',', first + 1);
    EXPECT_EQ(significantDigitsOf(line.substr(first + 1, second - first - 1)), 10) << line;
    EXPECT_EQ(significantDigitsOf(line.substr(second + 1)), 10) << line;
  }
}

TEST(CommandLine, GermanCsvSeparatesBySemicolonWithDecimalComma) {
  const auto standard = runCommandLine<Binomtab>(commandLineDefinition, {"--csv", "30", "0.2"});
  const auto german = runCommandLine<Binomtab>(commandLineDefinition, {"--csv=de", "30", "0.2"});
  ASSERT_EQ(german.code, 0);
  EXPECT_EQ(german.out.substr(0, german.out.find('\n')), "k;B;F\r");
  std::string translated = standard.out;
  for (char& ch : translated) ch = ch == ',' ? ';' : ch == '.' ? ',' : ch;
  EXPECT_EQ(german.out, translated);
}

TEST(CommandLine, RefusedOperandsNameTheOperandAndItsRange) {
  struct Refusal {
    std::vector<const char*> args;
    const char* message;
  };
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
    EXPECT_EQ(run.err, common::usageLine(commandLineDefinition));
    EXPECT_EQ(run.out, "");
  }
  EXPECT_EQ(runCommandLine<Binomtab>(commandLineDefinition, {"--csv"}).code, 2) << "--csv needs the operands";
}

TEST(CommandLine, HelpListsEveryOptionAndOperandWithExamples) {
  const auto run = runCommandLine<Binomtab>(commandLineDefinition, {"--help"});
  EXPECT_EQ(run.code, 0);
  for (const char* item : {"--csv[=de]", "--help", "--version", "\n  N ", "\n  P ", "binomtab 20 0.5", "--csv=de "})
    EXPECT_NE(run.out.find(item), std::string::npos) << item;
}

}  // namespace
}  // namespace binomtab::testing
