// heiltest: compares two remedies. From the number of patients treated with
// remedy A (N1), with remedy B (N2) and the number cured in both groups
// together (W) it writes the cumulative hypergeometric probabilities
// P(X <= x) of the number X cured in group A, as percentages, until they
// reach the probability bound entered first. All arithmetic is on the
// 6-byte real.
#pragma once

#include <cstdint>
#include <span>

#include "common/arguments.h"
#include "common/command_line.h"
#include "common/console.h"
#include "heiltest/six_byte_real.h"

namespace heiltest {

// Where the cumulative probabilities go as the tabulation computes them:
// the result lines, the CSV records, the chart. A run hands them to several
// at once.
class TabulationRows {
 public:
  virtual ~TabulationRows() = default;
  // Each x from 0 on, with `cumulative` = P(X <= x) * 10^scaleCount.
  virtual void row(const SixByteReal& x, const SixByteReal& cumulative, const SixByteReal& scaleCount) = 0;
  // True when this one wants the x past the bound too, until P(X <= x)
  // reaches 1 (or x reaches N1 or W): the tabulation goes on for it.
  virtual bool wantsWholeDistribution() const { return false; }
};

class Heiltest {
 public:
  explicit Heiltest(common::Console& console);

  // The whole program: the dialog until the data are confirmed and can be
  // computed, two empty lines, the result lines; the exit code.
  int run();
  // The command line `heiltest [--csv[=de]] N1 N2 W GRENZE`: the result
  // lines alone on standard output, or CSV rows; data the dialog refuses
  // give its reason on `err` and exit code 2.
  int runCommandLine(const common::Arguments& arguments, common::CommandLineConsole& commandLine,
                     common::TextWriter& err);

  // The input dialog, repeated from a cleared window until the answer is
  // y or Y.
  void readTestInput();
  // After the confirmation: data that break a condition of the computation
  // are refused with a message naming it, and a key is awaited. True when
  // the data can be computed.
  bool acceptTestInput();
  // The first condition of the computation that the data break, or an
  // empty text.
  common::Text violatedCondition() const;

  // Computes P(X <= x) for x = 0, 1, ... until it reaches the bound (or x
  // reaches N1 or W) and hands each to `rows`; without them writes the
  // result lines.
  void tabulateCumulative(std::span<TabulationRows* const> rows);
  void tabulateCumulative();
  // pointProbability = P(X = 0) * 10^scaleCount, with pointProbability at
  // least scaleThreshold.
  void startProbability();
  // One result line for x and cumulativeProbability.
  void writeCumulativeLine();

  // The lower limit kept by the decimal scaling: the value nearest 1E-30.
  static const SixByteReal& scaleThreshold();
  // A line is written only above this: the value nearest 4E-5.
  static const SixByteReal& printThreshold();

  // The program-wide variables. The input of the computation:
  SixByteReal probabilityBound;
  SixByteReal N1;
  SixByteReal N2;
  SixByteReal W;
  char32_t answer = 0;
  // The working values of the computation:
  SixByteReal pointProbability;       // P(X = x) * 10^scaleCount
  SixByteReal cumulativeProbability;  // P(X <= x) * 10^scaleCount
  SixByteReal scaleCount;
  SixByteReal x;
  SixByteReal numeratorFactor;
  SixByteReal denominatorFactor;
  std::int16_t factorCount = 0;
  std::int16_t factorIndex = 0;
  // Where the result lines go: the console window, or the command line's
  // output.
  common::TextChannel resultLines;

 private:
  // The step from x to x + 1: P(X = x + 1) and P(X <= x + 1), scaled back
  // as far as they go.
  void nextProbability();
  // A number typed at a prompt, then the rest of its line skipped.
  SixByteReal readNumber();

  common::Console& console_;
};

// The result lines: a line for each x whose P(X <= x) is above the print
// threshold.
class ResultLineWriter : public TabulationRows {
 public:
  explicit ResultLineWriter(Heiltest& test) : test_(test) {}
  void row(const SixByteReal& x, const SixByteReal& cumulative, const SixByteReal& scaleCount) override;

 private:
  Heiltest& test_;
};

// The options and operands of the command line.
extern const common::CommandLineDefinition commandLineDefinition;

}  // namespace heiltest
