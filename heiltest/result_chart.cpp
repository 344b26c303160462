#include "heiltest/result_chart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace heiltest {

namespace {

// A bar below this share of the largest one is not seen in the chart.
constexpr double visibleShare = 1e-4;

// A percentage to six significant digits, without trailing zeros: 5, 2.5,
// 0.01, 1E-28.
std::string percent(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6G", value);
  return std::string(text) + " %";
}

}  // namespace

void ChartRows::row(const SixByteReal&, const SixByteReal& cumulative, const SixByteReal& scaleCount) {
  // While scaled, the values carry the factor 10^scaleCount.
  const long double value = cumulative.toLongDouble() / std::pow(10.0L, scaleCount.toLongDouble());
  input_.cumulative.push_back(static_cast<double>(value));
  input_.critical.push_back(value <= bound_);
}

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
  data.stepLegend = "P(X <= x), rechte Achse";
  // The bound on the axis of P(X <= x), in percent as that axis counts.
  data.level = input.boundValue * 100;
  data.levelTick = percent(input.boundValue * 100);
  data.levelLabel = "Grenze " + data.levelTick;
  // The critical region: x from 0 up to the last x whose P(X <= x) is at or
  // below the bound (P(X <= x) grows with x, so the region is that run).
  const auto end = std::find(input.critical.begin(), input.critical.end(), false);
  if (end != input.critical.begin()) {
    const auto last = static_cast<std::size_t>(end - input.critical.begin()) - 1;
    char share[32];
    std::snprintf(share, sizeof share, "%.2f", input.cumulative[last] * 100);
    data.highlightLegend = "kritischer Bereich x <= " + std::to_string(last) + ": P = " + share + " %";
  }
  std::vector<double> bars;
  double previous = 0;
  for (const double f : input.cumulative) {
    bars.push_back((f - previous) * 100);
    previous = f;
  }
  // The x shown: those whose P(X = x) is visible beside the largest, and
  // the last x of the critical region (whose tint then reaches the left
  // edge), so that a large comparison does not shrink to a sliver at one end
  // of a long range of empty bars.
  const double largest = bars.empty() ? 0 : *std::max_element(bars.begin(), bars.end());
  std::size_t from = 0, to = 0;
  bool any = false;
  for (std::size_t x = 0; x < bars.size(); ++x) {
    const bool shown =
        bars[x] >= largest * visibleShare ||
        (x < input.critical.size() && input.critical[x] && (x + 1 >= input.critical.size() || !input.critical[x + 1]));
    if (!shown) continue;
    if (!any) from = x;
    any = true;
    to = x;
  }
  if (!any) return data;
  data.firstX = static_cast<long>(from);
  for (std::size_t x = from; x <= to; ++x) {
    data.bars.push_back(bars[x]);
    data.steps.push_back(input.cumulative[x] * 100);
    data.highlighted.push_back(x < input.critical.size() && input.critical[x]);
  }
  return data;
}

}  // namespace heiltest
