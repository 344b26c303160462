// heiltest N1 N2 W GRENZE: the result lines, straight from the command line.
#include <array>
#include <cmath>
#include <string_view>

#include "common/chart/chart_option.h"
#include "common/errors.h"
#include "common/number_syntax.h"
#include "heiltest/heiltest.h"
#include "heiltest/result_chart.h"

namespace heiltest {
namespace {

constexpr std::array<common::OptionDefinition, 2> options{{
    common::csvOption("CSV: x, P(X<=x) als Anteil statt Prozent; =de mit ;"),
    chart::chartOption,
}};

struct Operand {
  common::OperandDefinition definition;
  // What a malformed entry is told it must be.
  std::string_view allowed;
};

// The order is fixed: runCommandLine pairs entry i with the i-th operand given and with
// targets[i], so a reordered row must be moved in both places.
constexpr std::array<Operand, 4> operandTable{{
    {{"N1", "mit Mittel A Behandelte, ganze Zahl von 0 bis 32767"}, "eine ganze Zahl von 0 bis 32767"},
    {{"N2", "mit Mittel B Behandelte, ganze Zahl, mindestens W"}, "eine ganze Zahl, mindestens W"},
    {{"W", "insgesamt Geheilte, ganze Zahl von 0 bis 32767"}, "eine ganze Zahl von 0 bis 32767"},
    {{"GRENZE", "Irrtums- bzw. Sicherheitswahrscheinlichkeit, höchstens 1"}, "eine Zahl bis höchstens 1"},
}};

// Taken from operandTable, so that commandLineDefinition and the refusal messages use the same
// names.
constexpr std::array<common::OperandDefinition, 4> operands{
    {operandTable[0].definition, operandTable[1].definition, operandTable[2].definition, operandTable[3].definition}};

// The CSV records: x and P(X <= x) as a fraction for each result line.
class CsvRows : public TabulationRows {
 public:
  // The heading goes out on construction, ahead of any record. A null csv is accepted here but not
  // in row(), so only an object with a CSV may join the tabulation.
  explicit CsvRows(common::CsvWriter* csv) : csv_(csv) {
    if (csv_) csv_->row({"x", "P(X<=x)"});
  }
  void row(const SixByteReal& x, const SixByteReal& cumulative, const SixByteReal&) override {
    // No division by 10^scaleCount is needed: while scaleCount is above zero the sum stays many
    // powers of ten below the threshold 4E-5, so whatever passes is unscaled.
    if (cumulative > Heiltest::printThreshold()) csv_->row(x.trunc(), {cumulative.toLongDouble()});
  }

 private:
  common::CsvWriter* csv_;
};

}  // namespace

const common::CommandLineDefinition commandLineDefinition{
    "heiltest",
    "Vergleicht zwei Heilmittel (einseitiger exakter Test nach Fisher): aus N1, N2\n"
    "und W schreibt es die kumulierten hypergeometrischen Wahrscheinlichkeiten\n"
    "P(X <= x) in Prozent bis zur eingegebenen Wahrscheinlichkeit. Ohne Operanden\n"
    "fragt es die Werte im Dialog ab (die Wahrscheinlichkeit zuerst); mit ihnen\n"
    "schreibt es nur die Ergebniszeilen. Mehr in heiltest(1).\n",
    options,
    operands,
    "  heiltest 10 12 8 0.05             die Zeilen des Beispiels bis 5 %\n"
    "  heiltest --csv 10 12 8 0.95       x, P(X<=x) als CSV bis 95 %\n"
    "  heiltest --grafik h.pdf 10 12 8 0.05   Bild mit kritischem Bereich\n",
};

STATS_CATCHES_EXCEPTIONS int Heiltest::runCommandLine(const common::Arguments& arguments,
                                                      common::CommandLineConsole& commandLine,
                                                      common::TextWriter& err) {
  const auto& given = arguments.operands();
  SixByteReal* const targets[] = {&N1, &N2, &W, &probabilityBound};
  for (std::size_t i = 0; i < operandTable.size(); ++i) {
    const common::Text token = common::fromUtf8(given[i]);
    // Syntax and range are separate tests: fromDecimal gets only well-formed text, and its
    // RuntimeError then counts as unreadable too.
    bool readable = common::isRealSyntax(token);
    if (readable) {
      try {
        *targets[i] = SixByteReal::fromDecimal(token);
      } catch (const common::RuntimeError&) {
        readable = false;  // beyond the range of the real type
      }
    }
    if (!readable)
      return common::refuseOperand(err, "heiltest", operandTable[i].definition.name, operandTable[i].allowed, given[i]);
  }
  // Needs all four values stored, since it compares them with each other. 10 5 8 0.05 reads well
  // but ends here with exit code 2, as N2 = 5 is below W = 8; 10.5 for N1 is refused here too, not
  // as malformed.
  const common::Text condition = violatedCondition();
  if (!condition.empty()) {
    err << "heiltest: " << common::toUtf8(condition) << '\n';
    return 2;
  }
  const chart::ChartChoice chart = chart::chartChoice(arguments, "heiltest", err);
  if (chart.exitCode) return *chart.exitCode;
  return commandLine.run([&] {
    // The one tabulation goes to the CSV, the chart (the whole
    // distribution, up to P(X <= x) = 1) and the result lines, as far as
    // they are asked for.
    std::vector<TabulationRows*> rows;
    // Declared outside the if because rows keeps its address until the tabulation is over.
    ResultLineWriter writer(*this);
    if (commandLine.reportShown()) {
      // The constructor bound resultLines to the console window; writeCumulativeLine writes to
      // whatever is bound, so this must precede the tabulation.
      console_.bindToSink(resultLines, commandLine.out());
      console_.openForWriting(resultLines);
      rows.push_back(&writer);
    }
    CsvRows csvRows(commandLine.csv());
    if (commandLine.csv()) rows.push_back(&csvRows);
    // The operands go in as typed, for the chart's texts. The two empty lists are for the values
    // and critical flags that ChartRows::row appends, one of each per x.
    ChartInput input{std::string(given[0]),
                     std::string(given[1]),
                     std::string(given[2]),
                     std::string(given[3]),
                     static_cast<double>(probabilityBound.toLongDouble()),
                     {},
                     {}};
    ChartRows chartRows(input, probabilityBound.toLongDouble());
    if (chart.request) rows.push_back(&chartRows);
    tabulateCumulative(rows);
    // Only after the tabulation, because resultChart reads the finished lists.
    if (chart.request) chart::writeChart(*chart.request, resultChart(input), commandLine.out());
  });
}

}  // namespace heiltest
