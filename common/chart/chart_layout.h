// The one drawing of a chart: layout, colours, hatching, labels and scales
// decided here, as a scene that each back end paints (chart_scene.h).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/chart/chart.h"
#include "common/chart/chart_scene.h"

namespace chart {

// A scene and the storage its items index.
class Scene {
 public:
  Scene(double width, double height) : width_(width), height_(height) {}

  // The plain view a back end reads; valid while the scene is unchanged.
  StatsChartScene view() const;

  const std::vector<StatsChartItem>& items() const { return items_; }
  const std::vector<double>& points() const { return points_; }
  std::string_view textOf(const StatsChartItem& item) const {
    return std::string_view(text_).substr(item.textFirst, item.textLength);
  }
  double width() const { return width_; }
  double height() const { return height_; }

  // Building: a shape's points first, then the item that takes them.
  void point(double x, double y) {
    points_.push_back(x);
    points_.push_back(y);
  }
  std::size_t pointCount() const { return points_.size() / 2; }
  // The shape of the points from `first` on.
  StatsChartItem& shape(StatsChartKind kind, std::size_t first);
  StatsChartItem& text(std::string_view text, double x, double y, double size, StatsChartAnchor anchor);

 private:
  double width_, height_;
  std::vector<StatsChartItem> items_;
  std::vector<double> points_;
  std::string text_;
};

inline constexpr const char* chartFontFamily = "DejaVu Sans";

// The chart's scene on 800 x 500 units, its texts in German typography.
Scene layOutChart(const ChartData& data);

// The width of `text` in the chart's font at `size` (DejaVu Sans, its
// advance widths without hinting).
double textAdvance(std::string_view text, double size, bool bold);

// Numbers, comparisons and quotation marks of a label as German print sets
// them: a decimal comma between digits, ≤ and ≥ for <= and >=, „ and “
// for the two ASCII quotation marks.
std::string germanTypography(std::string_view text);

}  // namespace chart
