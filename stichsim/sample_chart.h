// The chart of a simulation: the relative frequencies of the samples'
// numbers of successes as bars, the binomial probabilities B(n,p;k) for the
// same k as points joined by a thin line, the test's labels as subtitle and
// the samples' mean and standard deviation beside n·p and √(n·p·q).
#pragma once

#include <cstdint>
#include <vector>

#include "common/chart/chart.h"
#include "stichsim/stichsim.h"

namespace stichsim {

// `successCounts`: the number of successes of each sample, in order.
chart::ChartData sampleChart(const Stichsim& simulation, const std::vector<std::int16_t>& successCounts);

}  // namespace stichsim
