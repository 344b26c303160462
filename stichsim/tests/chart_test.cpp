// stichsim --grafik: the chart files of a simulation.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "common/testing/chart_checks.h"
#include "common/testing/command_line_run.h"
#include "stichsim/sample_chart.h"
#include "stichsim/stichsim.h"

namespace stichsim {
namespace {

using common::testing::runCommandLine;

TEST(Chart, FilesAreWhatTheirNamesSay) {
  const auto plain = runCommandLine<Stichsim>(commandLineDefinition, {"--seed", "7", "250", "0.3", "2000"});
  common::testing::forEachChartFormat([&](const std::string& file) {
    const auto result = runCommandLine<Stichsim>(commandLineDefinition,
                                                 {"--seed", "7", "--grafik", file.c_str(), "250", "0.3", "2000"});
    EXPECT_EQ(result.code, 0) << result.err;
    EXPECT_EQ(result.out, plain.out) << "the report is the same with a chart";
  });
}

TEST(Chart, TextChartReplacesTheReport) {
  const auto result =
      runCommandLine<Stichsim>(commandLineDefinition, {"--seed", "7", "--grafik", "-", "20", "0.5", "500"});
  EXPECT_EQ(result.code, 0);
  EXPECT_EQ(result.out.rfind("500 Stichproben-Simulationen für n = 20 und \"wahres\" p = 0.5000\n", 0), 0u)
      << result.out;
  EXPECT_EQ(result.out.find("Simulation Nr."), std::string::npos);
  EXPECT_NE(result.out.find("× B(n,p;k)"), std::string::npos);
}

// With a test the bars of the region are marked, the legend names it and
// a line below the title counts the samples in it.
TEST(Chart, RejectionRegionAndTheSamplesInIt) {
  const auto result = runCommandLine<Stichsim>(
      commandLineDefinition, {"--seed", "7", "--grafik", "-", "--test", "rechts", "50", "0.5", "200"});
  ASSERT_EQ(result.code, 0) << result.err;
  EXPECT_NE(result.out.find("Ablehnungsbereich X >= 32: P = 0.0325"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("Stichproben im Ablehnungsbereich: 5 von 200, Anteil 0.0250, Fehler 1. Art 0.0325"),
            std::string::npos)
      << result.out;

  chart::ChartData data;
  data.firstX = 20;
  data.bars.assign(20, 0.05);
  common::RejectionRegion region;
  region.lower = 22;
  region.upper = 36;
  markRegion(data, region, 3, 40, {0.25L, false, "0.4"});
  ASSERT_EQ(data.highlighted.size(), data.bars.size());
  for (std::size_t i = 0; i < data.bars.size(); ++i) {
    const long k = data.firstX + static_cast<long>(i);
    EXPECT_EQ(data.highlighted[i], k <= 22 || k >= 36) << k;
  }
  EXPECT_EQ(data.highlightLegend, "Ablehnungsbereich X <= 22, X >= 36: P = 0.0000");
  EXPECT_EQ(data.subtitle.back(),
            "Stichproben im Ablehnungsbereich: 3 von 40, Anteil 0.0750, Teststärke 0.2500 (H0: p = 0.4)");
}

// The subtitles: the labels only when one is given; the samples' mean and
// standard deviation only where they exist (a mean needs one sample, a
// standard deviation two), the model beside them (in the text chart on a
// line of its own, within 80 columns).
TEST(Chart, SubtitlesShowOnlyWhatExists) {
  struct Case {
    std::vector<const char*> args;
    const char* labels;  // nullptr: no line of labels
    const char* samples;
  };
  const Case cases[] = {
      {{"20", "0.5", "0"}, nullptr, "Stichproben: Mittelwert –, Standardabweichung –"},
      {{"20", "0.5", "1"}, nullptr, "Stichproben: Mittelwert 8.00, Standardabweichung –"},
      {{"20", "0.5", "2"}, nullptr, "Stichproben: Mittelwert 9.50, Standardabweichung 2.12"},
      {{"--ho", "p = 0.5", "20", "0.5", "2"},
       "Ho: p = 0.5    H1:     Signifikanzniveau: ",
       "Stichproben: Mittelwert 9.50, Standardabweichung 2.12"},
  };
  for (const auto& c : cases) {
    std::vector<const char*> args{"--seed", "7", "--grafik", "-"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto result = runCommandLine<Stichsim>(commandLineDefinition, args);
    ASSERT_EQ(result.code, 0) << result.err;
    std::istringstream lines(result.out);
    std::string title, line;
    std::getline(lines, title);
    std::getline(lines, line);
    if (c.labels) {
      EXPECT_EQ(line, c.labels) << title;
      std::getline(lines, line);
    }
    EXPECT_EQ(line, c.samples) << title;
    std::getline(lines, line);
    EXPECT_EQ(line, "Modell: n·p = 10.00, √(n·p·q) = 2.24") << title << ": the model on a line of its own";
  }
}

}  // namespace
}  // namespace stichsim
