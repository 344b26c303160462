#include "stichsim/sample_chart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "common/text.h"

namespace stichsim {
namespace {

using common::Extended;

std::string trimmed(common::TextView text) {
  std::string s = common::toUtf8(text);
  s.erase(0, s.find_first_not_of(' '));
  return s;
}

// The extended real of either build, or a double.
template <typename Real>
std::string fixed(Real value, int decimals) {
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%.*Lf", decimals, static_cast<long double>(value));
  return buffer;
}

// B(n,p;k) for k = 0..n: q^n, then each term from the one before. For n up to
// 250 and 0 < p < 1 every term lies within the extended range.
std::vector<Extended> binomialProbabilities(std::uint16_t n, Extended p) {
  const Extended q = 1 - p;
  std::vector<Extended> b(static_cast<std::size_t>(n) + 1);
  b[0] = std::pow(q, static_cast<Extended>(n));
  for (std::uint16_t k = 0; k < n; ++k)
    b[k + 1] = b[k] * static_cast<Extended>(n - k) / static_cast<Extended>(k + 1) * p / q;
  return b;
}

}  // namespace

chart::ChartData sampleChart(const Stichsim& simulation, const std::vector<std::int16_t>& successCounts) {
  const std::uint16_t n = simulation.n;
  const Extended p = simulation.p;
  const std::vector<Extended> theory = binomialProbabilities(n, p);

  std::vector<std::size_t> frequency(static_cast<std::size_t>(n) + 1, 0);
  long double sum = 0;
  for (const auto count : successCounts) {
    ++frequency[static_cast<std::size_t>(std::clamp<int>(count, 0, n))];
    sum += count;
  }
  const auto samples = static_cast<long double>(successCounts.size());
  const long double mean = samples > 0 ? sum / samples : 0;
  long double squares = 0;
  for (const auto count : successCounts) squares += (count - mean) * (count - mean);
  const long double deviation = samples > 1 ? std::sqrt(squares / (samples - 1)) : 0;

  // The k shown: every k some sample reached and every k whose probability
  // is visible next to the largest.
  const Extended largest = *std::max_element(theory.begin(), theory.end());
  std::size_t from = n, to = 0;
  for (std::size_t k = 0; k <= n; ++k) {
    if (frequency[k] > 0 || theory[k] >= largest * 1e-3L) {
      from = std::min(from, k);
      to = std::max(to, k);
    }
  }

  chart::ChartData data;
  data.title = trimmed(simulation.simulationCountText) +
               " Stichproben-Simulationen für n = " + trimmed(simulation.nText) +
               " und \"wahres\" p = " + trimmed(simulation.pText);
  // The labels, unless all three are empty.
  if (!(trimmed(simulation.h0Label) + trimmed(simulation.h1Label) + trimmed(simulation.significanceLabel)).empty())
    data.subtitle.push_back("Ho: " + common::toUtf8(simulation.h0Label) +
                            "    H1: " + common::toUtf8(simulation.h1Label) +
                            "    Signifikanzniveau: " + common::toUtf8(simulation.significanceLabel));
  // No samples have no mean, a single one no standard deviation: a dash
  // stands in for the value that does not exist.
  constexpr const char* none = "–";
  data.subtitle.push_back("Stichproben: Mittelwert " + (samples > 0 ? fixed(mean, 2) : none) + ", Standardabweichung " +
                          (samples > 1 ? fixed(deviation, 2) : none) + "    Modell: n·p = " + fixed(n * p, 2) +
                          ", √(n·p·q) = " + fixed(common::squareRoot(n * p * (1 - p)), 2));
  data.xLabel = "Anzahl der Erfolge k";
  data.yLabel = "relative Häufigkeit";
  data.barLegend = "relative Häufigkeit in den Stichproben";
  data.pointLegend = "B(n,p;k)";
  data.marker = static_cast<double>(n * p);
  data.markerLabel = "n·p";
  data.firstX = static_cast<long>(from);
  for (std::size_t k = from; k <= to; ++k) {
    data.bars.push_back(samples > 0 ? static_cast<double>(frequency[k]) / static_cast<double>(samples) : 0.0);
    data.points.push_back(static_cast<double>(theory[k]));
  }
  return data;
}

void markRegion(chart::ChartData& data, const common::RejectionRegion& region, std::int32_t inRegion,
                std::int32_t samples, const TrueProbability& trueProbability) {
  data.highlighted.clear();
  for (std::size_t i = 0; i < data.bars.size(); ++i)
    data.highlighted.push_back(region.contains(static_cast<std::int32_t>(data.firstX + static_cast<long>(i))));
  data.highlightLegend = common::regionLegend(region);
  // The samples in the region on a line of their own: the legend's one row
  // has no room left for them.
  std::string line = "Stichproben im Ablehnungsbereich: " + std::to_string(inRegion) + " von " + std::to_string(samples);
  if (samples > 0) line += ", Anteil " + common::probabilityText(static_cast<Extended>(inRegion) / samples);
  line += trueProbability.h0True ? ", Fehler 1. Art " : ", Teststärke ";
  line += common::probabilityText(trueProbability.value);
  if (!trueProbability.h0True) line += " (H0: p = " + trueProbability.hypothesisText + ")";
  data.subtitle.push_back(line);
}

}  // namespace stichsim
