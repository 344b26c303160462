// binomtab N P: the table of the dialog, straight from the command line.
#include <array>
#include <optional>
#include <string_view>

#include "binomtab/binomtab.h"
#include "binomtab/table_chart.h"
#include "common/binomial_test.h"
#include "common/chart/chart_option.h"

namespace binomtab {
namespace {

const std::array<common::OptionDefinition, 4> options{{
    common::csvOption("CSV: k,P(X=k),P(X<=k),P(X>=k), k = 0..n; =de: ; und Komma"),
    chart::chartOption,
    common::testOption,
    common::alphaOption,
}};

constexpr std::array<common::OperandDefinition, 2> operands{{
    {"N", "Anzahl der Versuche, eine ganze Zahl von 1 bis 65534"},
    {"P", "Erfolgswahrscheinlichkeit, echt zwischen 0 und 1"},
}};

// The CSV records: k, P(X = k), P(X <= k) and P(X >= k) for every k from 0
// to n, each tail summed from its far end; with a test, whether k lies in
// the rejection region.
void writeCsv(common::CsvWriter& csv, const common::BinomialDistribution& d,
              const std::optional<common::RejectionRegion>& region) {
  if (region)
    csv.row({"k", "P(X=k)", "P(X<=k)", "P(X>=k)", "im Ablehnungsbereich"});
  else
    csv.row({"k", "P(X=k)", "P(X<=k)", "P(X>=k)"});
  // Far tails are full of values near 1E-4000: the quick conversion.
  const auto digits = [&](Extended value) { return common::quickSignificantDigits(value, 10, csv.decimalMark()); };
  for (std::size_t k = 0; k < d.point.size(); ++k) {
    const std::string key = std::to_string(k), b = digits(d.point[k]), f = digits(d.atMost[k]),
                      g = digits(d.atLeast[k]);
    if (region)
      csv.row({key, b, f, g, region->contains(static_cast<std::int32_t>(k)) ? "ja" : "nein"});
    else
      csv.row({key, b, f, g});
  }
}

}  // namespace

const common::CommandLineDefinition commandLineDefinition{
    "binomtab",
    "Tabelliert die Binomialverteilung B(n,p;k) und F(n,p;k), auf dem Bildschirm oder\n"
    "über lp auf dem Drucker. Ohne Operanden fragt das Programm n, p und die Ausgabe\n"
    "im Dialog ab; mit N und P schreibt es die Tabelle als Text (oder CSV) auf die\n"
    "Standardausgabe, ohne Seitenumbruch. Mit --test schreibt es dazu den\n"
    "Ablehnungsbereich eines Tests von H0: p = P. Mehr in binomtab(1).\n",
    options,
    operands,
    "  binomtab 20 0.5                   die Tabelle für n = 20 und p = 0.5\n"
    "  binomtab --csv 100 0.3 > b.csv    jedes k mit P(X=k), P(X<=k), P(X>=k)\n"
    "  binomtab --csv=de 100 0.3         CSV für deutsche Tabellenkalkulationen\n"
    "  binomtab --grafik b.png 100 0.3   dazu ein Bild der Verteilung\n"
    "  binomtab --grafik - 20 0.5        die Verteilung als Textgrafik\n"
    "  binomtab --test rechts 20 0.5     dazu der Ablehnungsbereich: X >= 15\n"
    "  binomtab --test beidseitig --alpha 0.1 50 0.3   zweiseitig zum Niveau 0.1\n",
};

int Binomtab::runCommandLine(const common::Arguments& arguments, common::CommandLineConsole& commandLine,
                             common::TextWriter& err) {
  common::OperandReader reader(commandLineDefinition, arguments, err);
  const auto typedN = reader.integer(smallestN, largestN);
  const auto typedP = reader.real("eine Zahl echt zwischen 0 und 1", acceptsP);
  if (!typedN || !typedP) return 2;
  const chart::ChartChoice chart = chart::chartChoice(arguments, "binomtab", err);
  if (chart.exitCode) return *chart.exitCode;
  const common::TestChoice test = common::testChoice(arguments, "binomtab", err);
  if (test.exitCode) return *test.exitCode;
  n = static_cast<std::uint16_t>(*typedN);
  p = *typedP;
  deriveFromParameters();
  return commandLine.run([&] {
    // The whole distribution, for the CSV and the test.
    std::optional<common::BinomialDistribution> distribution;
    std::optional<common::RejectionRegion> region;
    if (commandLine.csv() || test.request) distribution = common::binomialDistribution(n, p);
    if (test.request) region = common::rejectionRegion(*distribution, test.request->side, test.request->alpha);
    if (commandLine.csv()) writeCsv(*commandLine.csv(), *distribution, region);

    // Each row of the table's one computation goes to the chart and the
    // report, as far as they are asked for.
    std::vector<TableRows*> rows;
    TableWriter writer(*this);
    if (commandLine.reportShown()) rows.push_back(&writer);
    TableChartRows chartRows(n);
    if (chart.request) rows.push_back(&chartRows);
    if (rows.empty()) return;
    tableDone = false;
    report.bindWithoutPaging(commandLine.out());
    writeTable(rows);
    if (region && commandLine.reportShown())
      commandLine.out().write("\n" + common::regionLines(*region, *test.request, n));
    if (!chart.request) return;
    chart::ChartData data = tableChart(*this, chartRows.rows);
    if (region) markRegion(data, *region);
    chart::writeChart(*chart.request, data, commandLine.out());
  });
}

}  // namespace binomtab
