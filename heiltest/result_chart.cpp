#include "heiltest/result_chart.h"

namespace heiltest {

chart::ChartData resultChart(const ChartInput& input) {
  chart::ChartData data;
  data.title = "Vergleich zweier Heilmittel: N1 = " + input.n1 + ", N2 = " + input.n2 + ", W = " + input.w;
  data.subtitle.push_back("Einseitiger exakter Test nach Fisher, Irrtums- bzw. Sicherheitswahrscheinlichkeit " +
                          input.bound);
  data.xLabel = "x (Zahl der Geheilten unter den mit Mittel A Behandelten)";
  data.yLabel = "P(X = x) in %";
  data.y2Label = "P(X <= x) in %";
  data.y2Max = 100;
  data.barLegend = "P(X = x)";
  data.highlightLegend = "kritischer Bereich: P(X <= x) <= " + input.bound;
  data.stepLegend = "P(X <= x), rechte Achse";
  data.level = input.boundValue * 100;
  data.levelLabel = "Grenze " + input.bound;
  double previous = 0;
  for (std::size_t x = 0; x < input.cumulative.size(); ++x) {
    const double f = input.cumulative[x];
    data.bars.push_back((f - previous) * 100);
    data.steps.push_back(f * 100);
    data.highlighted.push_back(x < input.critical.size() && input.critical[x]);
    previous = f;
  }
  return data;
}

}  // namespace heiltest
