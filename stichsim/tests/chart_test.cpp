// stichsim --grafik: the chart files of a simulation.
#include <gtest/gtest.h>

#include "common/testing/chart_checks.h"
#include "common/testing/command_line_run.h"
#include "stichsim/stichsim.h"

namespace stichsim {
namespace {

using common::testing::runCommandLine;

TEST(Chart, FilesAreWhatTheirNamesSay) {
  common::testing::ScratchFolder folder;
  const std::pair<const char*, chart::ChartFormat> files[] = {
      {"s.svg", chart::ChartFormat::svg}, {"s.pdf", chart::ChartFormat::pdf}, {"s.png", chart::ChartFormat::png}};
  const auto plain = runCommandLine<Stichsim>(commandLineSpec, {"--seed", "7", "250", "0.3", "2000"});
  for (const auto& [name, format] : files) {
    const std::string file = folder.file(name);
    const auto result =
        runCommandLine<Stichsim>(commandLineSpec, {"--seed", "7", "--grafik", file.c_str(), "250", "0.3", "2000"});
    EXPECT_EQ(result.code, 0) << result.err;
    EXPECT_EQ(result.out, plain.out) << "the report is the same with a chart";
    common::testing::expectChartFile(file, format);
  }
}

TEST(Chart, TextChartReplacesTheReport) {
  const auto result = runCommandLine<Stichsim>(commandLineSpec, {"--seed", "7", "--grafik", "-", "20", "0.5", "500"});
  EXPECT_EQ(result.code, 0);
  EXPECT_EQ(result.out.rfind("500 Stichproben-Simulationen für n = 20 und \"wahres\" p = 0.5000\n", 0), 0u)
      << result.out;
  EXPECT_EQ(result.out.find("Simulation Nr."), std::string::npos);
  EXPECT_NE(result.out.find("× B(n,p;k)"), std::string::npos);
}

}  // namespace
}  // namespace stichsim
