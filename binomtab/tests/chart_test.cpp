// binomtab --grafik: the chart files of a table, the bars where the
// probabilities put them, and the text chart.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "binomtab/binomtab.h"
#include "common/testing/chart_checks.h"
#include "common/testing/command_line_run.h"
#include "common/testing/test_console.h"

namespace binomtab::testing {
namespace {

using common::testing::runCommandLine;

TEST(Chart, FilesAreWhatTheirNamesSay) {
  common::testing::forEachChartFormat([](const std::string& file) {
    const auto result = runCommandLine<Binomtab>(commandLineDefinition, {"--grafik", file.c_str(), "65534", "0.5"});
    EXPECT_EQ(result.code, 0) << result.err;
    EXPECT_NE(result.out.find("65534      0.0000      1.0000"), std::string::npos) << "the table still goes out";
  });
}

TEST(Chart, BarsOfN20StandWhereTheProbabilitiesPutThem) {
  common::testing::ScratchFolder folder;
  const std::string file = folder.file("n20.png");
  ASSERT_EQ(runCommandLine<Binomtab>(commandLineDefinition, {"--grafik", file.c_str(), "20", "0.5"}).code, 0);
  const common::testing::PngPixels png(file);
  ASSERT_EQ(png.width(), chart::pngWidth);
  ASSERT_EQ(png.height(), chart::pngHeight);
  // The axis spans the 21 values k = 0..20; each bar's height reaches from
  // the axis to the highest pixel of the bars' blue above it, read a little
  // right of the bar's middle (where the marker of n·p runs for k = 10).
  const auto axis = png.xAxis();
  const double unit = (axis.right - axis.left) / 21.0;
  int heights[21];
  for (int k = 0; k <= 20; ++k) {
    const int column = static_cast<int>(axis.left + (k + 0.5 + 0.2) * unit);
    int top = axis.row - 2;
    for (int y = axis.row - 3; y > 0; --y) {
      const auto c = png.at(column, y);
      if (c.b > 180 && c.r < 140) top = y;  // the blue fill and its edge
    }
    heights[k] = axis.row - 2 - top;
  }
  int tallest = 0;
  for (int k = 1; k <= 20; ++k)
    if (heights[k] > heights[tallest]) tallest = k;
  EXPECT_EQ(tallest, 10);
  EXPECT_GT(heights[10], 500);
  EXPECT_LE(heights[0], 2);
  EXPECT_LE(heights[20], 2);
  EXPECT_GT(heights[9], heights[7]);
  EXPECT_NEAR(heights[9], heights[11], 2);  // B(20,0.5;9) = B(20,0.5;11)
}

// The drawn chart in German print: decimal commas in the title and the
// axis labels.
TEST(Chart, DrawnChartHasDecimalCommas) {
  common::testing::ScratchFolder folder;
  const std::string file = folder.file("n20.svg");
  ASSERT_EQ(runCommandLine<Binomtab>(commandLineDefinition, {"--grafik", file.c_str(), "20", "0.5"}).code, 0);
  const std::string svg = common::testing::readWholeFile(file);
  for (const char* text : {">Binomialverteilung für n = 20 und p = 0,5000<", ">0,05<", ">0,10<", ">0,8<"})
    EXPECT_NE(svg.find(text), std::string::npos) << text;
  EXPECT_EQ(svg.find(">0.05<"), std::string::npos);
}

// With a two-sided test at 5 % the region X <= 5 or X >= 15 of the 21
// values k = 0..20 is tinted over the whole height of the plot: on a row in
// its upper part, two tinted runs from the plot's left end to the end of
// k = 5 and from the start of k = 15 to the right end. The legend names it.
TEST(Chart, RejectionRegionOfATwoSidedTestIsTinted) {
  common::testing::ScratchFolder folder;
  const std::string file = folder.file("test.png");
  ASSERT_EQ(runCommandLine<Binomtab>(commandLineDefinition,
                                     {"--grafik", file.c_str(), "--test", "beidseitig", "20", "0.5"})
                .code,
            0);
  const common::testing::PngPixels png(file);
  const int row = png.xAxis().row - 500;
  std::vector<std::pair<int, int>> runs;  // [first, last] tinted x
  for (int x = 0; x < png.width(); ++x) {
    const auto c = png.at(x, row);
    if (!(c.r >= 240 && c.g >= 215 && c.g <= 240 && c.b >= 200 && c.b <= 230)) continue;
    if (runs.empty() || runs.back().second != x - 1)
      runs.emplace_back(x, x);
    else
      runs.back().second = x;
  }
  ASSERT_EQ(runs.size(), 2u);
  const double left = runs[0].first, unit = (runs[1].second + 1 - left) / 21.0;
  EXPECT_GT(unit, 50);
  EXPECT_NEAR((runs[0].second + 1 - left) / unit, 6.0, 0.1) << "k = 0..5";
  EXPECT_NEAR((runs[1].first - left) / unit, 15.0, 0.1) << "k = 15..20";
  const auto text = runCommandLine<Binomtab>(commandLineDefinition, {"--grafik", "-", "--test", "rechts", "20", "0.5"});
  EXPECT_NE(text.out.find("Ablehnungsbereich X >= 15: P = 0.0207"), std::string::npos) << text.out;
}

TEST(Chart, TextChartOfN20ReplacesTheTable) {
  const auto result = runCommandLine<Binomtab>(commandLineDefinition, {"--grafik", "-", "20", "0.5"});
  EXPECT_EQ(result.code, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out, common::testing::readWholeFile(FIXTURE_DIR "/chart_n20.txt"));
  EXPECT_EQ(runCommandLine<Binomtab>(commandLineDefinition, {"--grafik=text", "20", "0.5"}).out, result.out);
}

TEST(Chart, RefusedOrUnwritableFile) {
  common::testing::ScratchFolder folder;
  const struct {
    std::vector<const char*> args;
    int code;
    const char* message;
  } cases[] = {
      {{"--grafik", "b.gif", "20", "0.5"}, 2, "muß auf .svg, .pdf oder .png enden"},
      {{"--grafik", "-", "--csv", "20", "0.5"}, 2, "schreiben beide auf die Standardausgabe"},
      {{"--grafik", "/nonexistent/folder/b.png", "20", "0.5"},
       ENOENT,
       "Die Grafik kann nicht geschrieben werden: /nonexistent/folder/b.png"},
  };
  for (const auto& c : cases) {
    const auto result = runCommandLine<Binomtab>(commandLineDefinition, c.args);
    EXPECT_EQ(result.code, c.code) << c.message;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
  }
}

}  // namespace
}  // namespace binomtab::testing
