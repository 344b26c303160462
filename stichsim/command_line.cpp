// stichsim N P ANZAHL: the report of one run, straight from the command line.
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "common/binomial_test.h"
#include "common/chart/chart_option.h"
#include "stichsim/sample_chart.h"
#include "stichsim/stichsim.h"

namespace stichsim {
namespace {

using common::OptionDefinition;

// The names are the keys that the code below passes to arguments.value and arguments.number, so a
// renamed option must be renamed there too. An extra entry does not compile until the array size
// is raised.
const std::array<OptionDefinition, 9> options{{
    {"seed", OptionDefinition::Value::required, OptionDefinition::Kind::unsigned64, "S",
     "Startwert 0 bis 2^64-1: wiederholbare Stichproben", true},
    common::csvOption("CSV: nr,erfolge je Stichprobe; =de mit ;"),
    {"ho", OptionDefinition::Value::required, OptionDefinition::Kind::text, "TEXT",
     "die Nullhypothese Ho (bis 10 Zeichen)"},
    {"h1", OptionDefinition::Value::required, OptionDefinition::Kind::text, "TEXT",
     "die Alternative H1 (bis 10 Zeichen)"},
    {"niveau", OptionDefinition::Value::required, OptionDefinition::Kind::text, "TEXT",
     "das Signifikanzniveau (bis 10 Zeichen)"},
    chart::chartOption,
    common::testOption,
    common::alphaOption,
    {"p0", OptionDefinition::Value::required, OptionDefinition::Kind::text, "P0",
     "p von H0 für --test, echt zwischen 0 und 1 (P)"},
}};

// The order is that of the reads in runCommandLine, which also takes the typed P as operands()[1].
// The limits here are only text; the checks use smallestN, largestN, acceptsP and their like, so
// both must change together.
constexpr std::array<common::OperandDefinition, 3> operands{{
    {"N", "Stichprobenumfang, eine ganze Zahl von 1 bis 250"},
    {"P", "\"wahre\" Erfolgswahrscheinlichkeit, echt zwischen 0 und 1"},
    {"ANZAHL", "Anzahl der Stichproben, eine ganze Zahl von 0 bis 65535"},
}};

// A label as the dialog would take it: printable characters only, the
// first 10 kept.
void takeLabel(const common::Arguments& arguments, std::string_view option, common::BoundedText<10>& label) {
  common::Text text;
  // An option that was not given yields an empty label. Unprintable characters drop out before the
  // cut, so they use up none of the ten places.
  for (char32_t c : common::fromUtf8(arguments.value(option).value_or("")))
    if (common::isPrintable(c)) text.push_back(c);
  label = text;
}

// Counts the samples asked for whose successes lie in a rejection region.
class RegionCount : public SampleRows {
 public:
  RegionCount(const common::RejectionRegion& region, std::int32_t samples) : region_(region), samples_(samples) {}
  void sample(std::int32_t number, std::int16_t successes, common::TextView) override {
    // Samples come numbered from 1. With ANZAHL 1 a sample numbered 2 fails the first test and is
    // not counted, which keeps the count within the total that sampleShareLine divides by.
    if (number <= samples_ && region_.contains(successes)) ++count;
  }
  std::int32_t count = 0;

 private:
  // Held by value, because runCommandLine may pass a temporary region that is gone once the
  // constructor returns.
  common::RejectionRegion region_;
  std::int32_t samples_;
};

// "Stichproben im Ablehnungsbereich: 5 von 200, Anteil 0.0250".
std::string sampleShareLine(std::int32_t count, std::int32_t samples) {
  std::string line = "Stichproben im Ablehnungsbereich: " + std::to_string(count) + " von " + std::to_string(samples);
  // With 0 samples the line ends after "0 von 0" instead of dividing by zero. The cast comes
  // before the division: 5 of 200 gives 0.0250, where whole numbers would give 0.
  if (samples > 0)
    line += ", Anteil " + common::probabilityText(static_cast<common::Extended>(count) / samples);
  return line + "\n";
}

// The p of H0 (--p0, only with --test), P without it. A refused one gets
// its German line on `err`, and the exit code 2 is set.
struct Hypothesis {
  common::Extended p = 0;
  // The number as the user typed it, for the report and the chart. When exitCode is set, p and
  // text hold nothing usable.
  std::string text;
  std::optional<int> exitCode;
};
Hypothesis hypothesisOf(const common::Arguments& arguments, const common::TestChoice& test, common::Extended p,
                        std::string_view pText, common::TextWriter& err) {
  const auto given = arguments.value("p0");
  // Handing back P itself makes the later comparison hypothesis.p == p exact, so a test without
  // --p0 is reported as "Fehler 1. Art".
  if (!given) return {p, std::string(pText), std::nullopt};
  if (!test.request) {
    err << "stichsim: --p0 gilt nur mit --test.\n";
    return {0, {}, 2};
  }
  const std::optional<common::Extended> p0 = common::strictProbability(*given);
  if (!p0) {
    err << "stichsim: --p0 muß eine Zahl echt zwischen 0 und 1 sein, nicht \"" << *given << "\".\n";
    return {0, {}, 2};
  }
  return {*p0, std::string(*given), std::nullopt};
}

// The region's probability under the simulated p: the chance of a type I
// error when H0's p is the simulated one, the power of the test otherwise.
// "Fehler 1. Art bei "wahrem" p = 0.5: P(X >= 32) = 0.0325".
std::string trueProbabilityLine(const common::RejectionRegion& region, common::Extended probability, bool h0True,
                                std::string_view pText) {
  std::string line = h0True ? "Fehler 1. Art" : "Teststärke";
  line += " bei \"wahrem\" p = ";
  line += pText;
  // An empty region has no bound to print as an inequality, so the line states the probability 0
  // in words.
  if (region.empty()) return line + ": 0, der Ablehnungsbereich ist leer\n";
  return line + ": P(" + common::regionText(region) + ") = " + common::probabilityText(probability) + "\n";
}

// The CSV records: the number and the successes of each sample asked for.
class CsvRows : public SampleRows {
 public:
  CsvRows(common::CsvWriter* csv, std::int32_t samples) : csv_(csv), samples_(samples) {
    // The heading is written on construction, before any record, and so appears even for ANZAHL 0.
    // Without a CSV writer the pointer is null; such an object must not be given samples, since
    // sample() does not test it.
    if (csv_) csv_->row({"nr", "erfolge"});
  }
  void sample(std::int32_t number, std::int16_t successes, common::TextView) override {
    if (number <= samples_) csv_->row(number, std::int64_t{successes});
  }

 private:
  common::CsvWriter* csv_;
  std::int32_t samples_;
};

}  // namespace

const common::CommandLineDefinition commandLineDefinition{
    "stichsim",
    "Simuliert Stichproben zu einem Hypothesentest am Binomialmodell: n Ziehungen\n"
    "(1 bis 250) mit der Erfolgswahrscheinlichkeit p, auf dem Bildschirm oder über\n"
    "lp auf dem Drucker. Ohne Operanden fragt das Programm alles im Dialog ab; mit\n"
    "N, P und ANZAHL schreibt es den Bericht eines Durchlaufs als Text (oder CSV)\n"
    "auf die Standardausgabe, ohne Seitenumbruch. Mit --test schreibt es dazu den\n"
    "Ablehnungsbereich eines Tests von H0: p = P (mit --p0: p = P0), seine\n"
    "Wahrscheinlichkeit beim simulierten p (Fehler 1. Art oder Teststärke) und wie\n"
    "viele Stichproben in ihn fallen. Mehr in stichsim(1).\n",
    options,
    operands,
    "  stichsim --seed 7 20 0.5 100                   100 Stichproben, wiederholbar\n"
    "  stichsim --ho 'p = 0.5' --h1 'p > 0.5' --niveau '5 %' 20 0.5 100\n"
    "  stichsim --csv --seed 7 20 0.5 1000 > s.csv    die Erfolge als CSV\n"
    "  stichsim --grafik s.png 20 0.5 1000            Bild: Simulation und Modell\n"
    "  stichsim --seed 7                              der Dialog mit Startwert 7\n"
    "  stichsim --seed 7 --test rechts 50 0.5 200     mit Ablehnungsbereich\n"
    "  stichsim --test rechts --p0 0.5 50 0.6 200     Teststärke bei p = 0.6\n",
};

// runCommandLine calls this as well, once all its arguments have been accepted.
void Stichsim::takeDialogOptions(const common::Arguments& arguments) { seed = arguments.number("seed"); }

// Checks everything first and simulates only in the function given to commandLine.run. A refused
// operand returns 2, a refused option the code its own check has set.
int Stichsim::runCommandLine(const common::Arguments& arguments, common::CommandLineConsole& commandLine,
                             common::TextWriter& err) {
  common::OperandReader reader(commandLineDefinition, arguments, err);
  const auto typedN = reader.integer(smallestN, largestN);
  const auto typedP = reader.real("eine Zahl echt zwischen 0 und 1", acceptsP);
  const auto typedCount = reader.integer(smallestCount, largestCount);
  if (!typedN || !typedP || !typedCount) return 2;
  // The range check above makes the narrowing lossless: the 65535 allowed for ANZAHL is just the
  // largest 16-bit value.
  n = static_cast<std::uint16_t>(*typedN);
  p = *typedP;
  simulationCount = static_cast<std::uint16_t>(*typedCount);
  takeLabel(arguments, "ho", h0Label);
  takeLabel(arguments, "h1", h1Label);
  takeLabel(arguments, "niveau", significanceLabel);
  const chart::ChartChoice chart = chart::chartChoice(arguments, "stichsim", err);
  if (chart.exitCode) return *chart.exitCode;
  common::TestChoice test = common::testChoice(arguments, "stichsim", err);
  if (test.exitCode) return *test.exitCode;
  const std::string_view typedPText = arguments.operands()[1];
  const Hypothesis hypothesis = hypothesisOf(arguments, test, p, typedPText, err);
  if (hypothesis.exitCode) return *hypothesis.exitCode;
  // The request goes to regionLines later, so the text of H0's p has to be in it before the run.
  if (test.request) test.request->hypothesisText = hypothesis.text;
  takeDialogOptions(arguments);
  // It takes no arguments, so n, p and simulationCount must be set by now.
  deriveFromParameters();
  return commandLine.run([&] {
    // Each sample goes to the CSV, the chart and the report, as far as
    // they are asked for; samples 1 and 2 only when that many are asked for.
    std::vector<SampleRows*> rows;
    // Every receiver is built, but only those wanted enter rows. The list holds plain pointers, so
    // the receivers must live until both simulation calls are over.
    ReportWriter writer(*this);
    if (commandLine.reportShown()) rows.push_back(&writer);
    CsvRows csvRows(commandLine.csv(), simulationCount);
    if (commandLine.csv()) rows.push_back(&csvRows);
    SampleCounts chartCounts(simulationCount);
    if (chart.request) rows.push_back(&chartCounts);
    // The test's region from the distribution of n and H0's p, and its
    // probability under the simulated p.
    std::optional<common::RejectionRegion> region;
    common::Extended trueProbability = 0;
    // For "--p0 0.5 50 0.6 200" this is false: the region is built for p = 0.5, and its
    // probability is then worked out anew under 0.6, the power. When both are equal, the region's
    // own probability serves.
    const bool h0True = hypothesis.p == p;
    if (test.request) {
      const common::BinomialDistribution underH0 = common::binomialDistribution(n, hypothesis.p);
      region = common::rejectionRegion(underH0, test.request->side, test.request->alpha);
      trueProbability =
          h0True ? region->probability() : common::regionProbabilityUnder(*region, common::binomialDistribution(n, p));
    }
    // Without a test an empty region fills the place, and the counter is not added to rows.
    RegionCount inRegion(region ? *region : common::RejectionRegion{}, simulationCount);
    if (region) rows.push_back(&inRegion);
    // Both simulation calls write to the report, so its output must be bound first.
    report.bindWithoutPaging(commandLine.out());
    runDetailedSimulations(rows);
    if (commandLine.reportShown()) writeSeparatorLine();
    runCountOnlySimulations(rows);
    // The share is final only after both phases. The lines depend on reportShown so that they stay
    // out of output without a report.
    if (region && commandLine.reportShown())
      commandLine.out().write("\n" + common::regionLines(*region, *test.request, n) +
                              trueProbabilityLine(*region, trueProbability, h0True, typedPText) +
                              sampleShareLine(inRegion.count, simulationCount));
    if (!chart.request) return;
    chart::ChartData data = sampleChart(*this, chartCounts.counts);
    // markRegion goes through the bars and firstX that sampleChart has filled, so it must follow
    // it. H0's p is passed as text only where it differs from the simulated one, the one case in
    // which it is printed.
    if (region)
      markRegion(data, *region, inRegion.count, simulationCount,
                 {trueProbability, h0True, h0True ? std::string() : hypothesis.text});
    chart::writeChart(*chart.request, data, commandLine.out());
  });
}

}  // namespace stichsim
