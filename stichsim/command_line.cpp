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

const std::array<OptionDefinition, 8> options{{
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
}};

constexpr std::array<common::OperandDefinition, 3> operands{{
    {"N", "Stichprobenumfang, eine ganze Zahl von 1 bis 250"},
    {"P", "\"wahre\" Erfolgswahrscheinlichkeit, echt zwischen 0 und 1"},
    {"ANZAHL", "Anzahl der Stichproben, eine ganze Zahl von 0 bis 65535"},
}};

// A label as the dialog would take it: printable characters only, the
// first 10 kept.
void takeLabel(const common::Arguments& arguments, std::string_view option, common::BoundedText<10>& label) {
  common::Text text;
  for (char32_t c : common::fromUtf8(arguments.value(option).value_or("")))
    if (common::isPrintable(c)) text.push_back(c);
  label = text;
}

// Counts the samples asked for whose successes lie in a rejection region.
class RegionCount : public SampleRows {
 public:
  RegionCount(const common::RejectionRegion& region, std::int32_t samples) : region_(region), samples_(samples) {}
  void sample(std::int32_t number, std::int16_t successes, common::TextView) override {
    if (number <= samples_ && region_.contains(successes)) ++count;
  }
  std::int32_t count = 0;

 private:
  common::RejectionRegion region_;
  std::int32_t samples_;
};

// "Stichproben im Ablehnungsbereich: 5 von 200, Anteil 0.0250".
std::string sampleShareLine(std::int32_t count, std::int32_t samples) {
  std::string line = "Stichproben im Ablehnungsbereich: " + std::to_string(count) + " von " + std::to_string(samples);
  if (samples > 0)
    line += ", Anteil " + common::probabilityText(static_cast<common::Extended>(count) / samples);
  return line + "\n";
}

// The CSV records: the number and the successes of each sample asked for.
class CsvRows : public SampleRows {
 public:
  CsvRows(common::CsvWriter* csv, std::int32_t samples) : csv_(csv), samples_(samples) {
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
    "Ablehnungsbereich eines Tests von H0: p = P und wie viele Stichproben in ihn\n"
    "fallen. Mehr in stichsim(1).\n",
    options,
    operands,
    "  stichsim --seed 7 20 0.5 100                   100 Stichproben, wiederholbar\n"
    "  stichsim --ho 'p = 0.5' --h1 'p > 0.5' --niveau '5 %' 20 0.5 100\n"
    "  stichsim --csv --seed 7 20 0.5 1000 > s.csv    die Erfolge als CSV\n"
    "  stichsim --grafik s.png 20 0.5 1000            Bild: Simulation und Modell\n"
    "  stichsim --seed 7                              der Dialog mit Startwert 7\n"
    "  stichsim --seed 7 --test rechts 50 0.5 200     mit Ablehnungsbereich\n",
};

void Stichsim::takeDialogOptions(const common::Arguments& arguments) { seed = arguments.number("seed"); }

int Stichsim::runCommandLine(const common::Arguments& arguments, common::CommandLineConsole& commandLine,
                             common::TextWriter& err) {
  common::OperandReader reader(commandLineDefinition, arguments, err);
  const auto typedN = reader.integer(smallestN, largestN);
  const auto typedP = reader.real("eine Zahl echt zwischen 0 und 1", acceptsP);
  const auto typedCount = reader.integer(smallestCount, largestCount);
  if (!typedN || !typedP || !typedCount) return 2;
  n = static_cast<std::uint16_t>(*typedN);
  p = *typedP;
  simulationCount = static_cast<std::uint16_t>(*typedCount);
  takeLabel(arguments, "ho", h0Label);
  takeLabel(arguments, "h1", h1Label);
  takeLabel(arguments, "niveau", significanceLabel);
  const chart::ChartChoice chart = chart::chartChoice(arguments, "stichsim", err);
  if (chart.exitCode) return *chart.exitCode;
  const common::TestChoice test = common::testChoice(arguments, "stichsim", err);
  if (test.exitCode) return *test.exitCode;
  takeDialogOptions(arguments);
  deriveFromParameters();
  return commandLine.run([&] {
    // Each sample goes to the CSV, the chart and the report, as far as
    // they are asked for; samples 1 and 2 only when that many are asked for.
    std::vector<SampleRows*> rows;
    ReportWriter writer(*this);
    if (commandLine.reportShown()) rows.push_back(&writer);
    CsvRows csvRows(commandLine.csv(), simulationCount);
    if (commandLine.csv()) rows.push_back(&csvRows);
    SampleCounts chartCounts(simulationCount);
    if (chart.request) rows.push_back(&chartCounts);
    // The test's region from the distribution of n and p.
    std::optional<common::RejectionRegion> region;
    if (test.request)
      region = common::rejectionRegion(common::binomialDistribution(n, p), test.request->side, test.request->alpha);
    RegionCount inRegion(region ? *region : common::RejectionRegion{}, simulationCount);
    if (region) rows.push_back(&inRegion);
    report.bindWithoutPaging(commandLine.out());
    runDetailedSimulations(rows);
    if (commandLine.reportShown()) writeSeparatorLine();
    runCountOnlySimulations(rows);
    if (region && commandLine.reportShown())
      commandLine.out().write("\n" + common::regionLines(*region, *test.request, n) +
                              sampleShareLine(inRegion.count, simulationCount));
    if (!chart.request) return;
    chart::ChartData data = sampleChart(*this, chartCounts.counts);
    if (region) markRegion(data, *region, inRegion.count, simulationCount);
    chart::writeChart(*chart.request, data, commandLine.out());
  });
}

}  // namespace stichsim
