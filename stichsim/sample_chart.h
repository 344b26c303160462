// The chart of a simulation: the relative frequencies of the samples'
// numbers of successes as bars, the binomial probabilities B(n,p;k) for the
// same k as points joined by a thin line, the test's labels as subtitle and
// the samples' mean and standard deviation beside n·p and √(n·p·q).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/binomial_test.h"
#include "common/chart/chart.h"
#include "stichsim/stichsim.h"

namespace stichsim {

// The numbers of successes of the samples asked for, collected as they are
// drawn.
class SampleCounts : public SampleRows {
 public:
  explicit SampleCounts(std::int32_t samples) : samples_(samples) {}
  void sample(std::int32_t number, std::int16_t successes, common::TextView) override {
    if (number <= samples_) counts.push_back(successes);
  }
  std::vector<std::int16_t> counts;

 private:
  std::int32_t samples_;
};

// `successCounts`: the number of successes of each sample, in order.
chart::ChartData sampleChart(const Stichsim& simulation, const std::vector<std::int16_t>& successCounts);

// The region's probability under the simulated p.
struct TrueProbability {
  common::Extended value = 0;
  bool h0True = true;          // H0's p is the simulated one: the chance of a type I error
  std::string hypothesisText;  // H0's p as given when it is another one; the value is the power
};

// The bars of a test's rejection region tinted and hatched, its critical
// value and probability in the legend, the samples in it (count and share)
// and the region's probability under the simulated p in a line below the
// title.
void markRegion(chart::ChartData& data, const common::RejectionRegion& region, std::int32_t inRegion,
                std::int32_t samples, const TrueProbability& trueProbability);

}  // namespace stichsim
