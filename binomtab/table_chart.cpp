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

std::uint16_t TableChartRows::lastRowWanted(std::uint16_t k) const {
  const auto shown = static_cast<std::uint16_t>(k - rows.front().k);
  return n_ - k <= shown / 4 ? n_ : k;
}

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
  return data;
}

void markRegion(chart::ChartData& data, const common::RejectionRegion& region) {
  data.highlighted.clear();
  for (std::size_t i = 0; i < data.bars.size(); ++i)
    data.highlighted.push_back(region.contains(static_cast<std::int32_t>(data.firstX + static_cast<long>(i))));
  data.highlightLegend = common::regionLegend(region);
}

}  // namespace binomtab
