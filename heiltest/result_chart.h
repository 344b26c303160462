// The chart of a comparison: P(X = x) in percent as bars, P(X <= x) in
// percent as a step line against a second axis, the bound as a level, and
// the x with P(X <= x) at or below the bound (the critical region) in the
// second bar style.
#pragma once

#include <string>
#include <vector>

#include "common/chart/chart.h"
#include "heiltest/heiltest.h"

namespace heiltest {

struct ChartInput {
  std::string n1, n2, w, bound;  // as typed
  double boundValue = 0;
  // P(X <= x) for x = 0, 1, ... as fractions; below the first written
  // line they are 0.
  std::vector<double> cumulative;
  std::vector<bool> critical;  // per x: P(X <= x) at or below the bound
};

// Collects P(X <= x) of the whole distribution into `input` as the
// tabulation computes it.
class ChartRows : public TabulationRows {
 public:
  // `bound`: the bound as the tabulation compares it.
  ChartRows(ChartInput& input, long double bound) : input_(input), bound_(bound) {}
  void row(const SixByteReal& x, const SixByteReal& cumulative, const SixByteReal& scaleCount) override;
  bool wantsWholeDistribution() const override { return true; }

 private:
  ChartInput& input_;
  long double bound_;
};

chart::ChartData resultChart(const ChartInput& input);

}  // namespace heiltest
