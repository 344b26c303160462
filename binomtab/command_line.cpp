// binomtab N P: the table of the dialog, straight from the command line.
#include <array>
#include <string_view>

#include "binomtab/binomtab.h"
#include "binomtab/table_chart.h"
#include "common/chart/chart_option.h"

namespace binomtab {
namespace {

constexpr std::array<common::OptionDefinition, 2> options{{
    common::csvOption("CSV: k,B,F für jedes berechnete k; =de mit ; und Komma"),
    chart::chartOption,
}};

constexpr std::array<common::OperandDefinition, 2> operands{{
    {"N", "Anzahl der Versuche, eine ganze Zahl von 1 bis 65534"},
    {"P", "Erfolgswahrscheinlichkeit, echt zwischen 0 und 1"},
}};

// The CSV records: k, B and F for each row of the table.
class CsvRows : public TableRows {
 public:
  explicit CsvRows(common::CsvWriter* csv) : csv_(csv) {
    if (csv_) csv_->row({"k", "B", "F"});
  }
  void row(std::uint16_t k, Extended b, Extended f) override { csv_->row(k, {b, f}); }

 private:
  common::CsvWriter* csv_;
};

}  // namespace

const common::CommandLineDefinition commandLineDefinition{
    "binomtab",
    "Tabelliert die Binomialverteilung B(n,p;k) und F(n,p;k), auf dem Bildschirm oder\n"
    "über lp auf dem Drucker. Ohne Operanden fragt das Programm n, p und die Ausgabe\n"
    "im Dialog ab; mit N und P schreibt es die Tabelle als Text (oder CSV) auf die\n"
    "Standardausgabe, ohne Seitenumbruch. Mehr in binomtab(1).\n",
    options,
    operands,
    "  binomtab 20 0.5                   die Tabelle für n = 20 und p = 0.5\n"
    "  binomtab --csv 100 0.3 > b.csv    dieselben Werte als CSV mit 10 Stellen\n"
    "  binomtab --csv=de 100 0.3         CSV für deutsche Tabellenkalkulationen\n"
    "  binomtab --grafik b.png 100 0.3   dazu ein Bild der Verteilung\n"
    "  binomtab --grafik - 20 0.5        die Verteilung als Textgrafik\n",
};

int Binomtab::runCommandLine(const common::Arguments& arguments, common::CommandLineConsole& commandLine,
                             common::TextWriter& err) {
  common::OperandReader reader(commandLineDefinition, arguments, err);
  const auto typedN = reader.integer(smallestN, largestN);
  const auto typedP = reader.real("eine Zahl echt zwischen 0 und 1", acceptsP);
  if (!typedN || !typedP) return 2;
  const chart::ChartChoice chart = chart::chartChoice(arguments, "binomtab", err);
  if (chart.exitCode) return *chart.exitCode;
  n = static_cast<std::uint16_t>(*typedN);
  p = *typedP;
  deriveFromParameters();
  return commandLine.run([&] {
    // Each row of the one computation goes to the CSV, the chart and the
    // report, as far as they are asked for.
    std::vector<TableRows*> rows;
    TableWriter writer(*this);
    if (commandLine.reportShown()) rows.push_back(&writer);
    CsvRows csvRows(commandLine.csv());
    if (commandLine.csv()) rows.push_back(&csvRows);
    TableChartRows chartRows(n);
    if (chart.request) rows.push_back(&chartRows);
    tableDone = false;
    report.bindWithoutPaging(commandLine.out());
    writeTable(rows);
    if (chart.request) chart::writeChart(*chart.request, tableChart(*this, chartRows.rows), commandLine.out());
  });
}

}  // namespace binomtab
