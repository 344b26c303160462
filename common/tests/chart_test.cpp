#include "common/chart/chart.h"

#include <cairo.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/testing/test_console.h"

namespace {

namespace fs = std::filesystem;

chart::ChartData sampleChart(std::size_t bars) {
  chart::ChartData data;
  data.title = "Probe";
  data.xLabel = "x";
  data.yLabel = "P";
  data.y2Label = "F";
  data.barLegend = "P(X = x)";
  data.stepLegend = "F";
  data.firstX = 3;
  double sum = 0;
  for (std::size_t i = 0; i < bars; ++i) {
    const double v = 1.0 / static_cast<double>(bars);
    sum += v;
    data.bars.push_back(v);
    data.steps.push_back(sum);
  }
  return data;
}

struct ScratchDir {
  fs::path path = fs::temp_directory_path() / ("chart_test_" + std::to_string(::getpid()));
  ScratchDir() { fs::create_directories(path); }
  ~ScratchDir() { fs::remove_all(path); }
  std::size_t entries() const { return static_cast<std::size_t>(std::distance(fs::directory_iterator(path), {})); }
};

TEST(ChartFormat, FollowsTheFileNameEnding) {
  const std::pair<const char*, std::optional<chart::ChartFormat>> cases[] = {
      {"a.svg", chart::ChartFormat::svg},
      {"dir/b.PDF", chart::ChartFormat::pdf},
      {"c.Png", chart::ChartFormat::png},
      {"d.txt", std::nullopt},
      {"e", std::nullopt},
      {"x.png/f", std::nullopt},
      {"./.svg", chart::ChartFormat::svg},
  };
  for (const auto& [name, format] : cases) EXPECT_EQ(chart::chartFormatFor(name), format) << name;
}

TEST(ChartFile, EachFormatIsWhatItsNameSays) {
  ScratchDir dir;
  const auto data = sampleChart(21);
  ASSERT_EQ(chart::writeChartFile(data, dir.path / "c.svg", chart::ChartFormat::svg), 0);
  ASSERT_EQ(chart::writeChartFile(data, dir.path / "c.pdf", chart::ChartFormat::pdf), 0);
  ASSERT_EQ(chart::writeChartFile(data, dir.path / "c.png", chart::ChartFormat::png), 0);
  EXPECT_EQ(dir.entries(), 3u);  // no temporary file left beside them

  const std::string svg = common::testing::readWholeFile(dir.path / "c.svg");
  EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
  EXPECT_NE(svg.find("<svg"), std::string::npos);
  EXPECT_NE(svg.find("width=\"800pt\""), std::string::npos);
  EXPECT_NE(svg.find("height=\"500pt\""), std::string::npos);
  EXPECT_NE(svg.find("</svg>"), std::string::npos);

  const std::string pdf = common::testing::readWholeFile(dir.path / "c.pdf");
  EXPECT_EQ(pdf.rfind("%PDF-", 0), 0u);
  EXPECT_NE(pdf.find("%%EOF"), std::string::npos);

  const std::string png = common::testing::readWholeFile(dir.path / "c.png");
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  cairo_surface_t* image = cairo_image_surface_create_from_png((dir.path / "c.png").c_str());
  EXPECT_EQ(cairo_image_surface_get_width(image), chart::pngWidth);
  EXPECT_EQ(cairo_image_surface_get_height(image), chart::pngHeight);
  cairo_surface_destroy(image);
}

TEST(ChartFile, FailureLeavesNoFile) {
  ScratchDir dir;
  EXPECT_EQ(chart::writeChartFile(sampleChart(5), dir.path / "missing" / "c.png", chart::ChartFormat::png), ENOENT);

  // A disk that fills up while the file is written: a file size limit makes
  // the writes fail part-way (EFBIG), in a child so that the limit stays there.
  for (auto format : {chart::ChartFormat::svg, chart::ChartFormat::pdf, chart::ChartFormat::png}) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      std::signal(SIGXFSZ, SIG_IGN);
      rlimit limit{2000, 2000};
      ::setrlimit(RLIMIT_FSIZE, &limit);
      _exit(chart::writeChartFile(sampleChart(500), dir.path / "full", format));
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), EFBIG);
    EXPECT_EQ(dir.entries(), 0u);
  }
}

TEST(TextChart, StaysWithin80ColumnsForAnyNumberOfBars) {
  for (std::size_t bars : {1u, 2u, 21u, 63u, 64u, 200u, 1281u}) {
    std::istringstream lines(chart::textChart(sampleChart(bars)));
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) {
      std::size_t columns = 0;
      for (unsigned char c : line) columns += (c & 0xC0) != 0x80;
      EXPECT_LE(columns, 80u) << bars << " bars: " << line;
      ++count;
    }
    EXPECT_GT(count, 16) << bars;
  }
}

}  // namespace
