#include "binomtab/table_chart.h"

#include <cstdio>
#include <string>

#include "common/text.h"

namespace binomtab {
namespace {

std::string trimmed(common::TextView text) {
  std::string s = common::toUtf8(text);
  s.erase(0, s.find_first_not_of(' '));
  return s;
}

// n·p with at most four decimals, trailing zeros left out.
std::string expectedValueText(Extended mu) {
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%.4Lf", static_cast<long double>(mu));
  std::string s = buffer;
  s.erase(s.find_last_not_of('0') + 1);
  if (s.back() == '.') s.pop_back();
  return s;
}

}  // namespace

chart::ChartData tableChart(const Binomtab& table, const std::vector<ChartRow>& rows) {
  chart::ChartData data;
  data.title = "Binomialverteilung für n = " + trimmed(table.nText) + " und p = " + trimmed(table.pText);
  data.xLabel = "k (Anzahl der Erfolge)";
  data.yLabel = "B(n,p;k)";
  data.y2Label = "F(n,p;k)";
  data.barLegend = "B(n,p;k)";
  data.stepLegend = "F(n,p;k), rechte Achse";
  const Extended mu = static_cast<Extended>(table.n) * table.p;
  data.marker = static_cast<double>(mu);
  data.markerLabel = "Erwartungswert n·p = " + expectedValueText(mu);
  if (rows.empty()) return data;
  data.firstX = rows.front().k;
  for (const auto& row : rows) {
    data.bars.push_back(static_cast<double>(row.b));
    data.steps.push_back(static_cast<double>(row.f));
  }
  // A table that closed a few rows before k = n: the chart goes on to n,
  // so that its right end is the table's last row.
  std::uint16_t k = rows.back().k;
  const auto shown = static_cast<std::uint16_t>(k - rows.front().k);
  if (table.n - k <= shown / 4) {
    Extended b = rows.back().b, f = rows.back().f;
    for (; k < table.n; ++k) {
      b = table.nextProbability(k, b);
      f = f + b;
      data.bars.push_back(static_cast<double>(b));
      data.steps.push_back(static_cast<double>(f));
    }
  }
  return data;
}

}  // namespace binomtab
