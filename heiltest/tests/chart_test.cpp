// heiltest --grafik: the chart files of a comparison and the critical
// region of the worked example.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "common/testing/chart_checks.h"
#include "common/testing/command_line_run.h"
#include "heiltest/heiltest.h"
#include "heiltest/result_chart.h"

namespace heiltest {
namespace {

using common::testing::runCommandLine;

TEST(Chart, FilesAreWhatTheirNamesSay) {
  common::testing::forEachChartFormat([](const std::string& file) {
    const auto result =
        runCommandLine<Heiltest>(commandLineDefinition, {"--grafik", file.c_str(), "10", "12", "8", "0.05"});
    EXPECT_EQ(result.code, 0) << result.err;
    EXPECT_EQ(result.out, "P(X <=  0) =  0.15%\nP(X <=  1) =  2.63%\nP(X <=  2) = 15.63%\n");
  });
}

// The worked example: 0.15 % and 2.63 % are at or below 5 %, so the
// critical region is x = 0 and 1; the chart runs on to x = 8 = min(N1, W).
TEST(Chart, CriticalRegionOfTheWorkedExample) {
  common::testing::ScratchFolder folder;
  const std::string file = folder.file("h.png");
  ASSERT_EQ(runCommandLine<Heiltest>(commandLineDefinition, {"--grafik", file.c_str(), "10", "12", "8", "0.05"}).code,
            0);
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

// The texts of an SVG chart with their start points.
struct SvgText {
  double x, y;
  bool bold;
  std::string text;
};

std::vector<SvgText> svgTexts(const std::string& svg) {
  std::vector<SvgText> texts;
  static const std::regex element(R"re(<text x="([-0-9.]+)" y="([-0-9.]+)"([^>]*)>([^<]*)</text>)re");
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), element); it != std::sregex_iterator(); ++it)
    texts.push_back(
        {std::stod((*it)[1]), std::stod((*it)[2]), (*it)[3].str().find("bold") != std::string::npos, (*it)[4].str()});
  return texts;
}

// The critical region's last x and its P(X <= x) in the legend; the bound
// in percent, with a decimal comma, at its height on the axis of P(X <= x)
// (the right one, 0 to 100 %), where the level line meets that axis, in
// place of the axis's own labels it would touch.
TEST(Chart, WritesTheRegionAndTheBoundInPercentOnTheCumulativeAxis) {
  struct Case {
    const char* bound;
    double value;
    const char* region;  // the legend entry, empty when the region is empty
    const char* tick;
  };
  const Case cases[] = {
      {"0.05", 0.05, "kritischer Bereich x ≤ 1: P = 2,63 %", "5 %"},
      {"0.025", 0.025, "kritischer Bereich x ≤ 0: P = 0,15 %", "2,5 %"},
      {"0.2", 0.2, "kritischer Bereich x ≤ 2: P = 15,63 %", "20 %"},
      {"0.001", 0.001, "", "0,1 %"},
      {"0.01", 0.01, "kritischer Bereich x ≤ 0: P = 0,15 %", "1 %"},
  };
  common::testing::ScratchFolder folder;
  const std::string file = folder.file("h.svg");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bound);
    ASSERT_EQ(
        runCommandLine<Heiltest>(commandLineDefinition, {"--grafik", file.c_str(), "10", "12", "8", c.bound}).code, 0);
    const std::string svg = common::testing::readWholeFile(file);
    const std::vector<SvgText> texts = svgTexts(svg);
    const auto named = [&](const std::string& text) {
      return std::find_if(texts.begin(), texts.end(), [&](const SvgText& t) { return t.text == text; });
    };
    const auto region = std::find_if(texts.begin(), texts.end(),
                                     [](const SvgText& t) { return t.text.find("kritischer Bereich") == 0; });
    if (*c.region) {
      ASSERT_NE(region, texts.end());
      EXPECT_EQ(region->text, c.region);
    } else {
      EXPECT_EQ(region, texts.end()) << region->text;
    }
    EXPECT_NE(named(std::string("Grenze ") + c.tick), texts.end());

    // The right axis: its labels 100 (top) and 60 start right
    // of it; the plot's level line runs from the left axis to it.
    const auto top = std::find_if(texts.begin(), texts.end(), [](const SvgText& t) { return t.text == "100"; });
    const auto sixty =
        std::find_if(texts.begin(), texts.end(), [&](const SvgText& t) { return t.text == "60" && t.x == top->x; });
    ASSERT_NE(top, texts.end());
    ASSERT_NE(sixty, texts.end());
    std::smatch line;
    ASSERT_TRUE(std::regex_search(svg, line,
                                  std::regex(R"re(<path d="M([0-9.]+) ([0-9.]+)L([0-9.]+) ([0-9.]+)"[^>]*)re"
                                             R"re(stroke-dasharray="12 4 2 4")re")));
    const double lineY = std::stod(line[2]), axisX = std::stod(line[3]);
    EXPECT_EQ(std::stod(line[4]), lineY);
    const double zeroY = top->y + (sixty->y - top->y) * 2.5, hundredY = top->y;
    EXPECT_NEAR(lineY + 4, zeroY - c.value * (zeroY - hundredY), 0.01);

    const auto tick = named(c.tick);
    ASSERT_NE(tick, texts.end());
    EXPECT_TRUE(tick->bold);
    EXPECT_NEAR(tick->y, lineY + 4, 0.01);
    EXPECT_GT(tick->x, axisX);
    EXPECT_LT(tick->x, axisX + 12);
    for (const SvgText& t : texts) {
      if (&t != &*tick && t.x == tick->x) {
        EXPECT_GE(std::abs(t.y - tick->y), 11) << t.text << " touches " << c.tick;
      }
    }
  }
}

// P(X <= x) of a distribution with its mass near x = 1000 of 0..2000
// (binomial, n = 2000, p = 0.5), the critical region at or below `bound`.
ChartInput wideComparison(double bound) {
  ChartInput input{"2000", "2000", "2000", "b", bound, {}, {}};
  double f = 0;
  for (int x = 0; x <= 2000; ++x) {
    f += std::exp(std::lgamma(2001.0) - std::lgamma(x + 1.0) - std::lgamma(2001.0 - x) - 2000 * std::log(2.0));
    input.cumulative.push_back(std::min(f, 1.0));
    input.critical.push_back(f <= bound);
  }
  return input;
}

// A large comparison shows the x whose bars can be seen, not the whole
// range from 0 with the distribution a sliver at one end; a critical region
// far out in the tail keeps its last x in the chart; a comparison with one
// possible x shows that x alone.
TEST(Chart, ShowsTheVisibleBarsAndTheEndOfTheCriticalRegion) {
  const chart::ChartData usual = resultChart(wideComparison(0.05));
  EXPECT_GT(usual.firstX, 850);
  EXPECT_LT(usual.firstX, 950);
  EXPECT_GT(usual.lastX(), 1050);
  EXPECT_LT(usual.lastX(), 1150);
  EXPECT_TRUE(usual.highlighted.front()) << "the region reaches into the chart";
  EXPECT_FALSE(usual.highlighted.back());

  const ChartInput farInput = wideComparison(1e-30);
  const auto lastCritical = static_cast<long>(std::find(farInput.critical.begin(), farInput.critical.end(), false) -
                                              farInput.critical.begin()) -
                            1;
  ASSERT_GT(lastCritical, 600);
  ASSERT_LT(lastCritical, 850);
  const chart::ChartData far = resultChart(farInput);
  EXPECT_EQ(far.firstX, lastCritical);
  EXPECT_TRUE(far.highlighted.front());
  EXPECT_LT(far.lastX(), 1150);

  const chart::ChartData single = resultChart(ChartInput{"0", "5", "3", "0.05", 0.05, {1.0, 1.0}, {false, false}});
  EXPECT_EQ(single.firstX, 0);
  EXPECT_EQ(single.bars.size(), 1u);
}

}  // namespace
}  // namespace heiltest
