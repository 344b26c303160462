// stichsim: simulates samples of a binomial model for a hypothesis test.
// The user names the test, gives n, the "true" p and the number of
// samples; samples 1 and 2 are shown draw by draw, all further samples by
// their number of successes only, on the screen or the printer.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include "common/arguments.h"
#include "common/command_line.h"
#include "common/console.h"
#include "common/report.h"
#include "common/text.h"

namespace stichsim {

// The report settings: yellow on blue, the letters B and D in cyan on light
// grey, the prompts in blue on brown (background 14 is kept modulo 8), the
// printer answer typed behind its question.
inline constexpr common::ReportProfile reportProfile{
    .startColours = common::ColourPair{14, 1},
    .highlightOn = common::colourStep(3, 7),
    .highlightOff = common::colourStep(14, 1),
    .promptOn = common::colourStep(1, 14),
    .promptOff = common::colourStep(14, 1),
    .printerQuestionAsLine = false,
    .pageLimitPrinter = 55,
    .pageLimitScreen = 16,
    .lineWidthPrinter = 70,
    .lineWidthScreen = 75,
    .repeatPrompt = U"Eine weitere Simulation durchführen ? (J/N) ",
};

// Where the samples go as they are drawn: the report on the screen, the
// printer or the command line's output, the CSV records, the chart. A run
// hands its samples to several at once.
class SampleRows {
 public:
  virtual ~SampleRows() = default;
  // Sample `number` (from 1) with its number of successes. Samples 1 and 2
  // are drawn one by one, also when fewer are asked for, and `draws` holds
  // their draws as 0 and 1; the later ones are only counted and `draws` is
  // empty.
  virtual void sample(std::int32_t number, std::int16_t successes, common::TextView draws) = 0;
  // The last sample is drawn.
  virtual void allDrawn() {}
};

class Stichsim {
 public:
  explicit Stichsim(common::Console& console);
  Stichsim(const Stichsim&) = delete;
  Stichsim& operator=(const Stichsim&) = delete;

  // The whole program: runs until the repeat prompt gets no J; returns the
  // exit code.
  int run();
  // The command line `stichsim [OPTION]... N P ANZAHL`: the report of one
  // run on standard output, as plain text or as CSV rows; refused operands
  // give a message on `err` and exit code 2.
  int runCommandLine(const common::Arguments& arguments, common::CommandLineConsole& commandLine,
                     common::TextWriter& err);
  // --seed, for the dialog too.
  void takeDialogOptions(const common::Arguments& arguments);

  // The values the entries take; others are asked for again.
  static constexpr std::int32_t smallestN = 1, largestN = 250;
  static bool acceptsP(common::Extended typed) { return typed > 0 && typed < 1; }
  static constexpr std::int32_t smallestCount = 0, largestCount = 65535;

  // One run's dialog, from the cleared screen to the bound report.
  void readParameters();
  // The header texts of n, p and simulationCount.
  void deriveFromParameters();
  // The five header lines of the report and of every new page; not counted.
  void writeReportHeader();
  // Samples 1 and 2, shown draw by draw, on a new page; handed to each of
  // `rows`, without them to the report alone.
  void runDetailedSimulations(std::span<SampleRows* const> rows);
  void runDetailedSimulations();
  // The line between the detailed samples and the counts.
  void writeSeparatorLine();
  // Samples 3 to simulationCount, shown by their number of successes.
  void runCountOnlySimulations(std::span<SampleRows* const> rows);
  void runCountOnlySimulations();

  // The lines kept free at the foot of a page: one, plus one for every full
  // line width that a detailed sample of n draws spans.
  static std::int16_t pageBreakReserve(std::uint16_t n, std::int16_t lineWidth);

  // Seeds the generator at the start of each phase. The program seeds from
  // the clock; a test may replace this to make the phases repeatable.
  std::function<void(common::Random&)> seedRandom = [](common::Random& random) { random.randomize(); };
  // Given (--seed), each phase seeds the generator from this value and the
  // phase instead, so that every run with the same parameters repeats its
  // samples.
  std::optional<std::uint64_t> seed;

  // Parameters of the run.
  common::BoundedText<10> h0Label, h1Label, significanceLabel;
  std::uint16_t n = 0;
  common::Extended p = 0;
  std::uint16_t simulationCount = 0;
  common::BoundedText<6> nText, pText, simulationCountText;
  bool runAgain = false;

  // State of the simulation.
  // A draw succeeds when its 64 random bits lie below this: the same
  // decision as a uniform real in [0, 1) below p, without converting
  // every draw to a real.
  std::uint64_t drawThreshold = 0;
  // Runs up to simulationCount + 1, so it needs more than 16 bits.
  std::int32_t runNumber = 0;
  std::int16_t successCount = 0;
  common::BoundedText<250> outcomeString;
  common::BoundedText<250> countList;

  common::Report report;

 private:
  friend class ReportWriter;
  // Writes the prompt and reads one label line: its first 10 characters are
  // kept, the rest of the line is dropped.
  void readLabel(common::TextView prompt, common::BoundedText<10>& label);
  // The successes of one sample of n draws; each draw is a success with
  // chance p (its bits below drawThreshold).
  std::int16_t countSuccesses();
  void writeReportLine(common::TextView line);
  // Seeds the generator at the start of phase 0 (detailed) or 1 (counts).
  void seedPhase(std::uint64_t phase);
  // Writes the first line of countList that ends at a comma within the
  // line width, and checks the page.
  void cutCountLine();

  common::Console& console_;
};

// The report of a run: the header, the detailed samples, the counts in
// lines as wide as the device's, the page checked after each full line.
class ReportWriter : public SampleRows {
 public:
  explicit ReportWriter(Stichsim& simulation) : simulation_(simulation) {}
  void sample(std::int32_t number, std::int16_t successes, common::TextView draws) override;
  void allDrawn() override;

 private:
  Stichsim& simulation_;
};

// The options and operands of the command line.
extern const common::CommandLineDefinition commandLineDefinition;

}  // namespace stichsim
