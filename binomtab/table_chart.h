// The chart of a table: B(n,p;k) as bars for every k the table computed, the
// elided rows included, F(n,p;k) as a step line against a second axis from
// 0 to 1, and the expected value n·p marked.
#pragma once

#include <cstdint>
#include <vector>

#include "binomtab/binomtab.h"
#include "common/chart/chart.h"

namespace binomtab {

struct ChartRow {
  std::uint16_t k;
  Extended b;
  Extended f;
};

// `rows` in the order the table computed them, k rising by one.
chart::ChartData tableChart(const Binomtab& table, const std::vector<ChartRow>& rows);

}  // namespace binomtab
