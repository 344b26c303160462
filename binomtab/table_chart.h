// The chart of a table: B(n,p;k) as bars for every k the table computed, the
// elided rows included, F(n,p;k) as a step line against a second axis from
// 0 to 1, and the expected value n·p marked.
#pragma once

#include <cstdint>
#include <vector>

#include "binomtab/binomtab.h"
#include "common/binomial_test.h"
#include "common/chart/chart.h"

namespace binomtab {

struct ChartRow {
  std::uint16_t k;
  Extended b;
  Extended f;
};

// The rows of a chart, collected as the table computes them. A table that
// closes a few rows before k = n goes on to n for it, so that the chart's
// right end is the table's last row.
class TableChartRows : public TableRows {
 public:
  explicit TableChartRows(std::uint16_t n) : n_(n) {}
  void row(std::uint16_t k, Extended b, Extended f) override { rows.push_back({k, b, f}); }
  std::uint16_t lastRowWanted(std::uint16_t k) const override;
  void rowPastClose(std::uint16_t k, Extended b, Extended f) override { rows.push_back({k, b, f}); }
  std::vector<ChartRow> rows;

 private:
  std::uint16_t n_;
};

// `rows` in the order the table computed them, k rising by one.
chart::ChartData tableChart(const Binomtab& table, const std::vector<ChartRow>& rows);

// The bars of a test's rejection region tinted and hatched, its critical
// value and probability in the legend.
void markRegion(chart::ChartData& data, const common::RejectionRegion& region);

}  // namespace binomtab
