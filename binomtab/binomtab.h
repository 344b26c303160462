// binomtab: tables of the binomial distribution B(n,p;k) and F(n,p;k) for
// n up to 65534, on the screen or on the printer.
#pragma once

#include <cstdint>
#include <functional>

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
  void writeTable();
  void elideRow(std::uint16_t k);
  void writeClosingRows(std::uint16_t k);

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
  // Called with each k whose B and F the table computes, left-out rows
  // included, while probB and cumF hold them (the CSV rows).
  std::function<void(std::uint16_t k)> rowComputed;

 private:
  common::Console& console_;
};

// The options and operands of the command line.
extern const common::CommandLineDefinition commandLineDefinition;

}  // namespace binomtab
