// heiltest --grafik: the chart files of a comparison and the critical
// region of the worked example.
#include <gtest/gtest.h>

#include "common/testing/chart_checks.h"
#include "common/testing/command_line_run.h"
#include "heiltest/heiltest.h"

namespace heiltest {
namespace {

using common::testing::runCommandLine;

TEST(Chart, FilesAreWhatTheirNamesSay) {
  common::testing::ScratchFolder folder;
  const std::pair<const char*, chart::ChartFormat> files[] = {
      {"h.svg", chart::ChartFormat::svg}, {"h.pdf", chart::ChartFormat::pdf}, {"h.png", chart::ChartFormat::png}};
  for (const auto& [name, format] : files) {
    const std::string file = folder.file(name);
    const auto result = runCommandLine<Heiltest>(commandLineSpec, {"--grafik", file.c_str(), "10", "12", "8", "0.05"});
    EXPECT_EQ(result.code, 0) << result.err;
    EXPECT_EQ(result.out, "P(X <=  0) =  0.15%\nP(X <=  1) =  2.63%\nP(X <=  2) = 15.63%\n");
    common::testing::expectChartFile(file, format);
  }
}

// The worked example: 0.15 % and 2.63 % are at or below 5 %, so the
// critical region is x = 0 and 1; the chart runs on to x = 8 = min(N1, W).
TEST(Chart, CriticalRegionOfTheWorkedExample) {
  common::testing::ScratchFolder folder;
  const std::string file = folder.file("h.png");
  ASSERT_EQ(runCommandLine<Heiltest>(commandLineSpec, {"--grafik", file.c_str(), "10", "12", "8", "0.05"}).code, 0);
  const common::testing::PngPixels png(file);
  const auto axis = png.xAxis();
  const double unit = (axis.right - axis.left) / 9.0;
  for (int x = 0; x <= 8; ++x) {
    // The region is tinted over the whole height of the plot: count the
    // tinted pixels on a column through the upper part, away from the
    // middle where the bars' edges run.
    const int column = static_cast<int>(axis.left + (x + 0.5 + 0.3) * unit);
    int tinted = 0, samples = 0;
    for (int y = axis.row - 1150 / 2; y < axis.row - 100; y += 20, ++samples) {
      const auto c = png.at(column, y);
      tinted += c.r >= 240 && c.g >= 215 && c.g <= 240 && c.b >= 200 && c.b <= 230;
    }
    const bool critical = x <= 1;
    if (critical)
      EXPECT_GT(tinted, samples * 3 / 4) << "x = " << x;
    else
      EXPECT_EQ(tinted, 0) << "x = " << x;
  }
}

}  // namespace
}  // namespace heiltest
