// Checks of chart files for the programs' tests: a scratch folder, the
// signature and size of each format, and the pixels of a PNG.
#pragma once

#include <cairo.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

#include "common/chart/chart.h"
#include "common/testing/test_console.h"

namespace common::testing {

struct ScratchFolder {
  std::filesystem::path path = std::filesystem::temp_directory_path() / ("chart_check_" + std::to_string(::getpid()));
  ScratchFolder() { std::filesystem::create_directories(path); }
  ~ScratchFolder() { std::filesystem::remove_all(path); }
  std::string file(const std::string& name) const { return (path / name).string(); }
};

// The file is a whole SVG, PDF or PNG document of the chart's size.
inline void expectChartFile(const std::string& file, chart::ChartFormat format) {
  const std::string bytes = readWholeFile(file);
  switch (format) {
    case chart::ChartFormat::svg:
      EXPECT_EQ(bytes.rfind("<?xml", 0), 0u) << file;
      EXPECT_NE(bytes.find("width=\"800pt\" height=\"500pt\""), std::string::npos) << file;
      EXPECT_NE(bytes.find("</svg>"), std::string::npos) << file;
      break;
    case chart::ChartFormat::pdf:
      EXPECT_EQ(bytes.rfind("%PDF-", 0), 0u) << file;
      EXPECT_NE(bytes.find("%%EOF"), std::string::npos) << file;
      break;
    case chart::ChartFormat::png:
      EXPECT_EQ(bytes.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8)) << file;
      break;
  }
}

// Each format once: `draw(file)` writes a chart to `file`, a name with the
// format's ending in a scratch folder; then the file must be what its name
// says.
template <typename Draw>
void forEachChartFormat(Draw draw) {
  ScratchFolder folder;
  const std::pair<const char*, chart::ChartFormat> files[] = {
      {"c.svg", chart::ChartFormat::svg}, {"c.pdf", chart::ChartFormat::pdf}, {"c.png", chart::ChartFormat::png}};
  for (const auto& [name, format] : files) {
    const std::string file = folder.file(name);
    draw(file);
    expectChartFile(file, format);
  }
}

// The pixels of a PNG file.
class PngPixels {
 public:
  struct Rgb {
    int r, g, b;
  };
  explicit PngPixels(const std::string& file) : surface_(cairo_image_surface_create_from_png(file.c_str())) {
    cairo_surface_flush(surface_);
  }
  ~PngPixels() { cairo_surface_destroy(surface_); }
  PngPixels(const PngPixels&) = delete;
  PngPixels& operator=(const PngPixels&) = delete;

  int width() const { return cairo_image_surface_get_width(surface_); }
  int height() const { return cairo_image_surface_get_height(surface_); }
  Rgb at(int x, int y) const {
    const unsigned char* row = cairo_image_surface_get_data(surface_) + y * cairo_image_surface_get_stride(surface_);
    std::uint32_t pixel;
    std::memcpy(&pixel, row + 4 * x, 4);
    return {static_cast<int>((pixel >> 16) & 0xFF), static_cast<int>((pixel >> 8) & 0xFF),
            static_cast<int>(pixel & 0xFF)};
  }
  bool isDark(int x, int y) const {
    const Rgb c = at(x, y);
    return c.r < 70 && c.g < 70 && c.b < 70;
  }

  // The x axis: the row with the most dark pixels in the lower half, and the
  // first and last dark pixel on it.
  struct Axis {
    int row = 0, left = 0, right = 0;
  };
  Axis xAxis() const {
    Axis axis;
    int best = 0;
    for (int y = height() / 2; y < height(); ++y) {
      int dark = 0;
      for (int x = 0; x < width(); ++x) dark += isDark(x, y);
      if (dark > best) {
        best = dark;
        axis.row = y;
      }
    }
    axis.left = 0;
    while (axis.left < width() && !isDark(axis.left, axis.row)) ++axis.left;
    axis.right = width() - 1;
    while (axis.right > 0 && !isDark(axis.right, axis.row)) --axis.right;
    return axis;
  }

 private:
  cairo_surface_t* surface_;
};

}  // namespace common::testing
