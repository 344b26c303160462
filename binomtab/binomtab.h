// binomtab: tables of the binomial distribution B(n,p;k) and F(n,p;k) for
// n up to 65534, on the screen or on the printer.
#pragma once

#include <cstdint>
#include <span>

#include "common/arguments.h"
#include "common/command_line.h"
#include "common/console.h"
#include "common/report.h"

namespace binomtab {

using common::Extended;

// The report settings: the normal attribute, its bright form for the
// letters B and D, the prompts in black on light grey, the printer question
// as a whole line, no page-break reserve.
inline constexpr common::ReportProfile reportProfile{
    .startColours = std::nullopt,
    .highlightOn = common::brightStep,
    .highlightOff = common::normalStep,
    .promptOn = common::colourStep(0, 7),
    .promptOff = common::colourStep(7, 0),
    .printerQuestionAsLine = true,
    .pageLimitPrinter = 50,
    .pageLimitScreen = 17,
    .lineWidthPrinter = 0,
    .lineWidthScreen = 0,
    .repeatPrompt = U"Eine weitere Binomialverteilung berechnen ? (J/N) ",
};

// Where the rows of a table go as the table computes them: the report on
// the screen, the printer or the command line's output, the CSV records,
// the chart. A run hands its rows to several at once.
class TableRows {
 public:
  virtual ~TableRows() = default;
  // Each k the table computes, rising by one from its start, the left-out
  // rows included, with B(n,p;k) and F(n,p;k).
  virtual void row(std::uint16_t k, Extended b, Extended f) = 0;
  // The table closes early after the row of k: F has passed the stop
  // threshold before k = n - 1, and its last row is that of n.
  virtual void closed(std::uint16_t k, Extended f) {
    static_cast<void>(k);
    static_cast<void>(f);
  }
  // The last k past an early close at `k` that this one wants; the table
  // goes on computing until the largest of them and hands each row to
  // rowPastClose.
  virtual std::uint16_t lastRowWanted(std::uint16_t k) const { return k; }
  virtual void rowPastClose(std::uint16_t k, Extended b, Extended f) {
    static_cast<void>(k);
    static_cast<void>(b);
    static_cast<void>(f);
  }
};

class Binomtab {
 public:
  explicit Binomtab(common::Console& console);
  Binomtab(const Binomtab&) = delete;
  Binomtab& operator=(const Binomtab&) = delete;

  // The whole program: runs tables until the user wants no more; returns
  // the exit code.
  int run();
  // The command line `binomtab [--csv[=de]] N P`: the table of the dialog
  // for these values on standard output, as plain text or as CSV rows;
  // refused operands give a message on `err` and exit code 2.
  int runCommandLine(const common::Arguments& arguments, common::CommandLineConsole& commandLine,
                     common::TextWriter& err);

  // The values the entries of n and p take; others are asked for again.
  static constexpr std::int32_t smallestN = 1, largestN = 65534;
  static bool acceptsP(Extended typed) { return typed > 0 && typed < 1; }

  // The steps of one run.
  void readParameters();
  // q and the header texts, from the accepted n and p.
  void deriveFromParameters();
  void writeTableHeader();
  void findStartingPoint();
  // Computes the table and hands its rows to each of `rows`; without them
  // to the report alone.
  void writeTable(std::span<TableRows* const> rows);
  void writeTable();
  void elideRow(std::uint16_t k);
  // The two lines that close a table early, the last one that of n.
  void writeClosingRows();

  // C(n,k) * p^k * (1-p)^(n-k), for k <= n and 0 < p < 1.
  static Extended binomialTerm(std::uint16_t n, std::uint16_t k, Extended p);
  // B(n,p;k+1) from b = B(n,p;k), with the n, p and q of this run.
  Extended nextProbability(std::uint16_t k, Extended b) const;
  // F(n,p;k) = b + the sum of B(n,p;j) for all j below k, from b = B(n,p;k),
  // with the n, p and q of this run; `steps` is the number of terms below k
  // that were added.
  struct Cumulative {
    Extended value;
    std::uint16_t steps;
  };
  Cumulative cumulativeFrom(std::uint16_t k, Extended b) const;

  // Program-wide state.
  std::uint16_t n = 0;
  Extended p = 0;
  Extended q = 0;
  common::BoundedText<6> nText, pText;
  bool runAgain = false;
  bool tableDone = false;
  std::uint16_t startK = 0;
  Extended probB = 0;
  Extended cumF = 0;
  common::BoundedText<6> bText, fText;
  std::int16_t elidedCount = 0;
  // The report with its device, pageLimit and lineCount.
  common::Report report;

 private:
  friend class TableWriter;
  common::Console& console_;
};

// The table as the report shows it: the header and the first row, then a
// row for each k (a page break checked before each), the left-out rows as
// one line of dots, and the closing rows.
class TableWriter : public TableRows {
 public:
  explicit TableWriter(Binomtab& table) : table_(table) {}
  void row(std::uint16_t k, Extended b, Extended f) override;
  void closed(std::uint16_t k, Extended f) override;

 private:
  Binomtab& table_;
  bool first_ = true;
};

// The options and operands of the command line.
extern const common::CommandLineDefinition commandLineDefinition;

}  // namespace binomtab
